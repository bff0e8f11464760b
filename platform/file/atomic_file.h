// Replacing a whole file so that a reader sees either the old or the new content, never a part.
#pragma once

#include <string>

// Writes content to a new file in the folder of path, flushes it to disk and renames it over path
// (through a symbolic link, over the file it names). An existing file's permissions are kept. On
// failure the old file is untouched, the new one removed, errno is set, and the result is false.
bool replaceFileAtomically(const std::string& path, const std::string& content);

// Creates folder and its missing parents; true when it exists afterwards.
bool makeFolders(const std::string& folder);
