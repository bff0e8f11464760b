// The Open dialog's filters, from the record's zero-separated pairs to FLTK's file patterns.
#pragma once

#include <string>
#include <vector>

struct FileFilter {
    std::string name;  // as the program gives it, e.g. "dBASE Files (*.DBF)"
    std::string pattern;  // as given, e.g. "*.DBF" or "*.TXT;*.ASC"
};

// The pairs of a filter list: name, pattern, name, pattern, ..., ended by an empty text. A name
// without its pattern is dropped. nullptr gives no filters.
std::vector<FileFilter> parseFilterPairs(const char* filterList);

// The FLTK pattern matching the same names, case-insensitively as the programs' platform does:
// "*.DBF" becomes "*.[dD][bB][fF]", a list "*.TXT;*.ASC" an alternative "{...,...}", and "*.*"
// (every file, with or without extension) "*".
std::string fltkPattern(const std::string& pattern);

// The text without its leading and trailing blanks, as a pattern or a typed file name is taken.
std::string trimmed(const std::string& text);
