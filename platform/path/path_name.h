// The parts of a file's name as text: its folder, its own name and its extension, and a folder
// joined with a name. Nothing here looks at the disk.
#pragma once

#include <string>
#include <string_view>

// Where the file's own name starts: after the last slash, or 0 for a bare name.
std::size_t nameStart(std::string_view path);
// The folder part without its last slash: "" for a bare name, "/" for a name in the root.
std::string folderOf(std::string_view path);
// The folder as a name to open: "." for the current folder ("").
std::string folderOrCurrent(std::string folder);
// The file's own name: what follows the last slash.
std::string nameOf(std::string_view path);
// folder and name with one slash between them; name alone for an empty folder.
std::string joinPath(std::string_view folder, std::string_view name);
// The extension of the file's own name from its last dot on (".dbf"), "" when that name has no dot;
// dots in the folders' names do not count.
std::string extensionOf(std::string_view path);
// The path without that extension.
std::string withoutExtension(std::string_view path);
