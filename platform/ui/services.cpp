// Message boxes, the beep, help and the meter's notices, handed to the active backend.
#include "platform/ui/dialog_rules.h"
#include "platform/ui/window_store.h"

#include <algorithm>

namespace {

constexpr const char* kDefaultMessageCaption = "Error";  // the platform's caption when none is given

int withheld = 0;  // the WithheldMessages alive
std::uint64_t shown = 0;

}  // namespace

std::uint64_t shownMessageCount() { return shown; }

WithheldMessages::WithheldMessages() { ++withheld; }

WithheldMessages::~WithheldMessages() { --withheld; }

int MessageBox(HWND owner, const char* text, const char* caption, UINT style) {
    if (withheld > 0)
        return escapeResult(style);
    ++shown;
    return activeBackend().messageBox(owner, text == nullptr ? "" : text,
                                      caption == nullptr ? kDefaultMessageCaption : caption, style);
}

std::vector<int> messageButtons(UINT style) {
    switch (style & MB_TYPEMASK) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
    }
}

int escapeResult(UINT style) {
    const std::vector<int> buttons = messageButtons(style);
    for (int preferred : {IDCANCEL, IDNO, IDOK}) {
        if (std::find(buttons.begin(), buttons.end(), preferred) != buttons.end()) {
            return preferred;
        }
    }
    return 0;
}

void MessageBeep(UINT type) { activeBackend().beep(); }

BOOL WinHelp(HWND window, const char* helpFile, UINT command, DWORD data) {
    if (helpFile == nullptr) {
        return FALSE;
    }
    activeBackend().showHelp(window, helpFile, command);
    return TRUE;
}

void noteMeterOpened(HWND meterDialog, const char* title, std::uint32_t total) {
    activeBackend().meterOpened(meterDialog, title == nullptr ? "" : title, total);
}

void noteMeterClosed(HWND meterDialog, std::uint32_t steps) { activeBackend().meterClosed(meterDialog, steps); }
