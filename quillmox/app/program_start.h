// Quillmox's start in its dialogs, after the interface is up: the control library, the main dialog
// with the names of the command line, and its message loop.
#pragma once

#include <string>
#include <vector>

// Runs the program until its main dialog quits; the result is the exit code. With singleCopy, a
// copy already running is told of and the program ends with code 1.
int runQuillmox(const std::vector<std::string>& names, bool singleCopy);
