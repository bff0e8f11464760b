// Accepting a file name as the input or the output side of a transfer.
#pragma once

#include "platform/win/win_types.h"

// Each checks the name and, on success, shows it in the main dialog's text 130 or 140.
bool acceptInputFile(HWND dialog, const char* name);
bool acceptOutputFile(HWND dialog, const char* name);
// False, after "File Names Must Be Different", when the name equals the other side's (ignoring case).
bool namesDiffer(HWND dialog, const char* name, int otherSideId);
