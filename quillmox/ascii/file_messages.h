// The messages of the text-file layer: a file that cannot be opened, a write that failed, an input
// cut short. They live apart from the layer so that its fuzz targets can link silent ones instead.
#pragma once

#include "platform/win/win_types.h"

// "Cannot Open File: %s." under the program's caption, system-modal with the information icon.
void showCannotOpen(const char* fileName);
// A write of the file that failed with the host error: a full disk, or the DOS error text, naming
// the file.
void showWriteError(const char* fileName, int error);
// kTextLeftAsItWas for the file, after its run's records could not all be written.
void showLeftAsItWas(const char* fileName);
// kTextCutShort for an input file that ended short of the records counted in it.
void showCutShort(const char* fileName);

constexpr const char* kTextLeftAsItWas =
    "The records of this run could not all be written, so %s has been left as it was.";
constexpr const char* kTextCutShort =
    "%s was cut short by another program after it was opened; the records that stood past the cut have not "
    "been copied.";

constexpr UINT kCannotOpenStyle = MB_SYSTEMMODAL | MB_ICONINFORMATION;
