// The Open dialog on FLTK, laid out as the programs' platform lays it out: the File Name box over
// the list of the folder's files, the Directories list beside it, List Files of Type and Drives
// below, OK and Cancel at the right; sized in dialog units of the dialog font.
#pragma once

#include "platform/ui/window_core.h"

#include <optional>
#include <string>
#include <vector>

class Fl_Window;

// The path the user chose (absolute), or nothing on Cancel; the dialog shows above owner. After a
// refusal (refused not empty) it opens in the refused path's folder with its name in the box.
std::optional<std::string> runFileChooser(const OPENFILENAME& record, Fl_Window* owner, const std::string& refused);

// What the dialog's OK does with the text of its File Name box, seen from folder.
struct NameAction {
    enum Kind {
        Nothing,     // an empty box
        Filter,      // a pattern ("*.dbf"): the file list shows the names it matches
        OpenFolder,  // a folder: the dialog shows it
        Choose,      // a file name: the dialog ends with it
    };
    Kind kind = Nothing;
    std::string value;  // the pattern, or the absolute path of the folder or the file
};
// "~" and a name starting "~/" stand for the home folder (home, when it is an absolute path).
NameAction nameAction(const std::string& typed, const std::string& folder, const char* home);

// The folders the Drives list offers: the root, the home folder, and the mounted media.
std::vector<std::string> driveFolders(const char* home, const std::string& mountTable);

// The Open dialog's filters, from the record's zero-separated pairs to FLTK's file patterns.

struct FileFilter {
    std::string name;     // as the program gives it, e.g. "dBASE Files (*.DBF)"
    std::string pattern;  // as given, e.g. "*.DBF" or "*.TXT;*.ASC"
};

// The pairs of a filter list: name, pattern, name, pattern, ..., ended by an empty text. A name
// without its pattern is dropped. nullptr gives no filters.
std::vector<FileFilter> parseFilterPairs(const char* filterList);

// The FLTK pattern matching the same names, case-insensitively as the programs' platform does:
// "*.DBF" becomes "*.[dD][bB][fF]", a list "*.TXT;*.ASC" an alternative "{...,...}", and "*.*"
// (every file, with or without extension) "*".
std::string fltkPattern(const std::string& pattern);
