// Replacing a whole file so that a reader sees either the old or the new content, never a part.
#pragma once

#include <string>

// Writes content to a new file in the folder of path, flushes it to disk and renames it over path
// (through a symbolic link, over the file it names). An existing file's permissions are kept. On
// failure the old file is untouched, the new one removed, errno is set, and the result is false.
bool replaceFileAtomically(const std::string& path, const std::string& content);

// Creates folder and its missing parents; true when it exists afterwards.
bool makeFolders(const std::string& folder);

// A new file in folder, open for reading and writing, that has no name: nothing is left of it when
// the program stops. Where the folder's file system makes no unnamed files, it is made under the
// path prefix (a name in folder) followed by six unique characters: that name is kept in name when
// name is given, else removed at once (name is cleared for an unnamed file). -1, errno set, when
// neither can be made.
int openUnnamedFile(const std::string& folder, const std::string& prefix, std::string* name);
