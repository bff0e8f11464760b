// The windows the backend shows of its own, outside the core's windows.
//
// The message box: a modal window with the caption, the text, an icon by the MB_ICON bits and the
// buttons by the MB_TYPEMASK bits. Enter presses the first button, Escape (or the window manager's
// close) Cancel, or No when there is no Cancel, or OK when OK is the only button.
#pragma once

#include "platform/ui/dialog_rules.h"
#include "platform/win/win_types.h"

#include <string>
#include <vector>

// The text of a button result.
const char* buttonText(int result);

class Fl_Window;

// Runs the message box above owner (nullptr: above no window) and returns the result of the button
// pressed.
int runMessageBox(const std::string& text, const std::string& caption, UINT style, Fl_Window* owner);

// The help window: the text of a help file in a scrolling view.

// Shows the help file's text in a window of its own (one at a time; a second request replaces the
// text). A file that cannot be read shows a line saying so.
void showHelpWindow(const std::string& path);
// Closes the help window, if it is showing.
void closeHelpWindow();
