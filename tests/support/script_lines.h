// Lines of the script backend's language, built from the ids of the controls and commands they
// name, so that a test says which button or command it means.
#pragma once

#include <string>
#include <string_view>

// The user clicks the control (a button, or IDOK and IDCANCEL).
std::string click(int control);
// The user selects the entry text (one script word) of the list box, and double-clicks the selected one.
std::string selectEntry(int list, std::string_view text);
std::string doubleClick(int list);
// The user types the text (one script word) into the control.
std::string type(int control, std::string_view text);
// The user chooses the menu command.
std::string menu(unsigned command);
