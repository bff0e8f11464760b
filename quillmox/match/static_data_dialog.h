// The Static Data dialog: edits the constant that every transferred record carries in one output
// field. It shows the string's text and, on OK, replaces it with what the user typed.
#pragma once

#include "platform/win/win_types.h"

constexpr const char* kStaticDataTemplate = "INPUT_DLG";
constexpr int kStaticDataBox = 310;

// The creation parameter is the caller's std::string; the dialog ends with IDOK or IDCANCEL.
BOOL StaticDataDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
