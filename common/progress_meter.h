// The progress meter: a small modeless dialog with a proportion bar and a Cancel button, for long
// operations. The operation opens it with a title and the number of steps it expects, steps it once
// per unit of work (each step lets every pending window message through and tells whether Cancel
// was pressed), and closes it at the end. Without the meter control library the operation still
// runs to its end, with no meter, no way to cancel and no message.
#pragma once

#include "platform/win/win_types.h"

#include <cstdint>

constexpr const char* kMeterTemplateName = "METER_DIALOG";
constexpr const char* kMeterLibraryName = "Zorbeam.DLL";
constexpr int kMeterControlId = 200;
constexpr int kMeterAddressHighId = 201;  // the record's address, high half, as a signed decimal
constexpr int kMeterAddressLowId = 202;   // the record's address, low half, as a signed decimal
constexpr UINT kCloseMeterFreeRecord = 0x1;

struct ProgressMeter {
    HINSTANCE library = 0;
    HWND dialog = 0;
    std::uint32_t counter = 0;
    std::uint16_t cancelled = 0;
    HWND control = 0;  // the meter control of the dialog, found once when it opens
};

// Opens the meter; creates the record when none is given (the caller frees it with closeMeter's flag).
ProgressMeter* openMeter(ProgressMeter* meter, HINSTANCE instance, HWND owner, std::uint32_t total, const char* title);
// One step; nonzero when the user pressed Cancel.
std::uint16_t stepMeter(ProgressMeter* meter);
// Closes the meter; flag bit 0 frees the record too.
void closeMeter(ProgressMeter* meter, UINT flags);

BOOL meterDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
