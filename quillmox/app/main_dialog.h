// The main dialog: the chosen file names, Input File, Output File, Match Fields and Exit.
#pragma once

#include "platform/win/win_types.h"
#include "quillmox/file_choice/file_choice.h"

#include <string>
#include <vector>

constexpr const char* kMainDialogTemplate = "DIALOG_1";
constexpr int kExitTransferDone = 0;
constexpr int kExitCancelled = 1;

BOOL MainDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Takes the input and output names from the command line's words and accepts them; true when both
// were accepted.
bool parseCommandLine(HWND dialog, const std::vector<std::string>& words);
// The first step after the start, posted to the dialog: with no name the Input File choice; with one
// name, once it is accepted as the input, the Output File choice; with two names that are both
// accepted, Match Fields. A refused name leaves the dialog waiting for the user.
void startFromCommandLine(HWND dialog, const std::vector<std::string>& names);
// Opens Match Fields for the names shown; true when a transfer ran to its end.
bool startMatchFields(HWND dialog);
