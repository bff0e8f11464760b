// The messages of the text-file layer: a file that cannot be opened, a write that failed.
#pragma once

#include "platform/win/win_types.h"

// "Cannot Open File: %s." under the program's caption, system-modal with the information icon.
void showCannotOpen(const char* fileName);
// The DOS error text for the host error of a failed write.
void showWriteError(int error);
// kTextLeftAsItWas for the file, after its run's records could not all be written.
void showLeftAsItWas(const char* fileName);

constexpr const char* kTextLeftAsItWas =
    "The records of this run could not all be written, so %s has been left as it was.";

constexpr UINT kCannotOpenStyle = MB_SYSTEMMODAL | MB_ICONINFORMATION;
