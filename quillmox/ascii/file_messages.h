// The messages of the text-file layer: a file that cannot be opened, a write that failed.
#pragma once

#include "platform/win/win_types.h"

// "Cannot Open File: %s." under the program's caption, system-modal with the information icon.
void showCannotOpen(const char* fileName);
// The DOS error text for the host error of a failed write.
void showWriteError(int error);

constexpr UINT kCannotOpenStyle = MB_SYSTEMMODAL | MB_ICONINFORMATION;
