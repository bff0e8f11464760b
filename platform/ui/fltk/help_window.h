// The help window: the text of a help file in a scrolling view.
#pragma once

#include <string>

// Shows the help file's text in a window of its own (one at a time; a second request replaces the
// text). A file that cannot be read shows a line saying so.
void showHelpWindow(const std::string& path);
// Closes the help window, if it is showing.
void closeHelpWindow();
