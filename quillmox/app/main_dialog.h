// The main dialog: the chosen file names, Input File, Output File, Match Fields and Exit.
#pragma once

#include "platform/win/win_types.h"

#include <string>
#include <vector>

constexpr const char* kMainDialogTemplate = "DIALOG_1";
constexpr int kInputFileButton = 110;
constexpr int kOutputFileButton = 120;
constexpr int kMatchFieldsButton = IDOK;
constexpr int kExitButton = IDCANCEL;
constexpr int kExitTransferDone = 0;
constexpr int kExitCancelled = 1;

BOOL MainDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Takes the input and output names from the command line's words and accepts them; true when both
// were accepted.
bool parseCommandLine(HWND dialog, const std::vector<std::string>& words);
// Opens Match Fields for the names shown; true when a transfer ran to its end.
bool startMatchFields(HWND dialog);
