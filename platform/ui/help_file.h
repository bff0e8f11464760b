// Where a help file named by a program is found. Help files are plain text.
#pragma once

#include <string>

// The name as given when that file exists; else a file of the same name (compared without regard
// to case) in each folder of $FERNWICK_HELPPATH (folders separated by ':'), then beside the running
// executable, then in ../share/fernwick from it. An empty text when none is found.
std::string resolveHelpFile(const std::string& name);
