// Finding a file by a name written without regard to case, as the programs' names were written
// for a file system that ignores case.
#pragma once

#include <string>

// Whether the path names a regular file (through any symbolic links), not a folder, a named pipe or
// a device.
bool isRegularFile(const std::string& path);

// The path of the regular file in folder whose name equals name ignoring ASCII case (an exact
// match first, else the first match in name order), or an empty text when there is none.
std::string findFileIgnoringCase(const std::string& folder, const std::string& name);
