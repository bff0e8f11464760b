#include "common/progress_meter.h"

#include "platform/library/library.h"
#include "platform/ui/window_core.h"

#include <cstdlib>
#include <string>

namespace {

constexpr int kAddressTextSize = 16;

std::uintptr_t readAddress(HWND dialog) {
    char high[kAddressTextSize];
    char low[kAddressTextSize];
    GetDlgItemText(dialog, kMeterAddressHighId, high, sizeof high);
    GetDlgItemText(dialog, kMeterAddressLowId, low, sizeof low);
    auto highHalf = static_cast<std::uint32_t>(std::strtol(high, nullptr, 10));
    auto lowHalf = static_cast<std::uint32_t>(std::strtol(low, nullptr, 10));
    return (static_cast<std::uintptr_t>(highHalf) << 32) | lowHalf;
}

void writeAddress(HWND dialog, std::uintptr_t address) {
    auto highHalf = static_cast<std::int32_t>(static_cast<std::uint32_t>(address >> 32));
    auto lowHalf = static_cast<std::int32_t>(static_cast<std::uint32_t>(address));
    SetDlgItemText(dialog, kMeterAddressHighId, std::to_string(highHalf).c_str());
    SetDlgItemText(dialog, kMeterAddressLowId, std::to_string(lowHalf).c_str());
}

void sendToMeter(HWND control, UINT message, std::uint32_t value) {
    SendMessage(control, message, 0, static_cast<LPARAM>(value));
}

// Dispatches every pending message of the program. A quit request met on the way is put back, so
// that the program's own loop still ends on it.
void drainMessages() {
    MSG message;
    while (PeekMessage(&message, 0, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
}

}  // namespace

ProgressMeter* openMeter(ProgressMeter* meter, HINSTANCE instance, HWND owner, std::uint32_t total, const char* title) {
    if (meter == nullptr) {
        meter = new ProgressMeter;
    }
    meter->library = LoadLibrary(kMeterLibraryName);
    meter->counter = 0;
    meter->cancelled = 0;
    meter->dialog =
        CreateDialogParam(instance, kMeterTemplateName, owner, meterDialogProc, reinterpret_cast<LPARAM>(meter));
    if (meter->dialog != 0) {
        ShowWindow(meter->dialog, SW_SHOWNORMAL);
        UpdateWindow(meter->dialog);
        SetWindowText(meter->dialog, title);
        meter->control = GetDlgItem(meter->dialog, kMeterControlId);
        sendToMeter(meter->control, kMeterSetTotal, total);
        sendToMeter(meter->control, kMeterSetCount, 0);
        noteMeterOpened(meter->dialog, title, total);
    }
    return meter;
}

std::uint16_t stepMeter(ProgressMeter* meter) {
    ++meter->counter;
    if (meter->dialog != 0) {
        sendToMeter(meter->control, kMeterSetCount, meter->counter);
    }
    drainMessages();
    return meter->cancelled;
}

void closeMeter(ProgressMeter* meter, UINT flags) {
    if (meter->dialog != 0) {
        noteMeterClosed(meter->dialog, meter->counter);
        DestroyWindow(meter->dialog);
        meter->dialog = 0;
    }
    if (meter->library >= kFirstLibraryHandle) {
        FreeLibrary(meter->library);
    }
    meter->library = 0;
    if (flags & kCloseMeterFreeRecord) {
        delete meter;
    }
}

BOOL meterDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        writeAddress(dialog, static_cast<std::uintptr_t>(lParam));
        sendToMeter(GetDlgItem(dialog, kMeterControlId), kMeterSetTotal, 0);
        sendToMeter(GetDlgItem(dialog, kMeterControlId), kMeterSetCount, 0);
        return TRUE;
    case WM_COMMAND:
        if (wParam == IDCANCEL) {
            if (auto* meter = reinterpret_cast<ProgressMeter*>(readAddress(dialog))) {
                meter->cancelled = 1;
            }
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
    }
}
