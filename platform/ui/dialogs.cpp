// Dialogs from named templates: modeless and modal creation, the modal loop, EndDialog and the
// standard dialog behaviour.
#include "platform/ui/dialog_rules.h"
#include "platform/ui/window_store.h"

#include <algorithm>
#include <cmath>

namespace {

// Goes by the buttons' present styles, so a BM_SETSTYLE that moves BS_DEFPUSHBUTTON moves the
// default too. The dialog's stored id counts only when no child has that type.
int defaultPushButtonId(const Window& dialog) {
    for (HWND child : dialog.children) {
        const Window* w = findWindow(child);
        if (w->kind == ClassKind::Button && (w->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            return w->id;
        }
    }
    return dialog.defaultId;
}

// Checks every class before a window is made, so buildDialog can use what findClass returns
// without testing it again.
bool classesRegistered(const DialogTemplate& dialogTemplate) {
    const WNDCLASS* dialogClass =
        findClass(dialogTemplate.className != nullptr ? dialogTemplate.className : kDialogClass);
    if (dialogClass == nullptr || dialogClass->kind != ClassKind::Dialog) {
        return false;
    }
    for (const ControlTemplate& control : dialogTemplate.controls) {
        if (findClass(control.className) == nullptr) {
            return false;
        }
    }
    return true;
}

// Where a dialog goes and how large it is, in pixels: as its template says from its owner's client
// area, and then inside the screen. A dialog larger than the screen is drawn smaller (its dialog
// units shrunk alike) until it fits whole.
struct DialogPlace {
    ScreenMetrics metrics;  // the screen's, with the dialog's own base units
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Measures the dialog at the screen's base units, shrinks those units if it is too large, and only
// then works out the position, so that the template's offset shrinks along with the size.
DialogPlace placeDialog(const DialogTemplate& dialogTemplate, const ScreenMetrics& screen, int originX, int originY) {
    DialogPlace place;
    place.metrics = screen;
    // WS_CAPTION is made of two bits, and a dialog with just one of them has a border but no
    // caption; hence the comparison with the whole mask.
    const bool caption = (dialogTemplate.style & WS_CAPTION) == WS_CAPTION;
    const int frames = 2 * screen.frameWidth + (caption ? screen.captionHeight : 0);
    const auto measure = [&](const ScreenMetrics& metrics) {
        // With a base of 7 and a frame of 1, 200 units are 200 * 7 / 4 = 350 pixels, and 352 with
        // both borders.
        place.width = unitsToPixelsX(dialogTemplate.cx, metrics.dialogBaseX) + 2 * metrics.frameWidth;
        place.height = unitsToPixelsY(dialogTemplate.cy, metrics.dialogBaseY) + frames;
    };
    measure(screen);
    if (place.width > screen.width || place.height > screen.height) {
        // Borders and caption do not shrink, so they are taken off both sides of the ratio. On a
        // 640 by 480 screen with a base of 7, a dialog 400 units wide measures 702; 638 / 700
        // brings it to 638 + 2 = 640. The smaller of the two ratios serves both directions, which
        // keeps the proportions.
        const double shrink =
            std::min(static_cast<double>(screen.width - 2 * screen.frameWidth) / (place.width - 2 * screen.frameWidth),
                     static_cast<double>(screen.height - frames) / (place.height - frames));
        place.metrics.dialogBaseX = screen.dialogBaseX * shrink;
        place.metrics.dialogBaseY = screen.dialogBaseY * shrink;
        measure(place.metrics);
    }
    place.left = originX + unitsToPixelsX(dialogTemplate.x, place.metrics.dialogBaseX);
    place.top = originY + unitsToPixelsY(dialogTemplate.y, place.metrics.dialogBaseY);
    // The upper limit is applied first and 0 last, so the left and top edges stay on the screen
    // whatever the size. A left of 500 for a width of 352 on 640 pixels becomes 288.
    place.left = std::max(0, std::min(place.left, screen.width - place.width));
    place.top = std::max(0, std::min(place.top, screen.height - place.height));
    return place;
}

// Creates the dialog window and its controls, hidden; 0 when the template, a class or a handle is
// missing.
HWND buildDialog(const char* templateName, HWND owner, DLGPROC proc) {
    registerBuiltInClasses();
    const DialogTemplate* dialogTemplate = templateName == nullptr ? nullptr : findDialogTemplate(templateName);
    if (dialogTemplate == nullptr || !classesRegistered(*dialogTemplate)) {
        return 0;
    }
    const ScreenMetrics screen = activeBackend().metrics();
    int originX = 0;
    int originY = 0;
    // Without an owner the origin stays at 0, 0, and the template's position counts from the
    // screen's corner.
    if (const Window* o = findWindow(owner)) {
        clientOrigin(*o, &originX, &originY);
    }
    const DialogPlace place = placeDialog(*dialogTemplate, screen, originX, originY);
    const ScreenMetrics& metrics = place.metrics;
    const int left = place.left;
    const int top = place.top;
    const WNDCLASS* dialogClass =
        findClass(dialogTemplate->className != nullptr ? dialogTemplate->className : kDialogClass);
    // WS_VISIBLE is held back so that the dialog can be filled and initialised before it shows;
    // the callers show it afterwards.
    HWND dialog = makeWindow(*dialogClass, dialogTemplate->caption, dialogTemplate->style & ~WS_VISIBLE,
                             RECT{left, top, left + place.width, top + place.height}, 0, owner, 0, nullptr, &metrics);
    Window* d = editWindow(dialog);
    if (d == nullptr) {
        return 0;
    }
    d->templateName = dialogTemplate->name;
    // The procedure is attached after the window is made, so its first messages come once the
    // dialog exists.
    d->dialogProc = proc;
    int clientX = 0;
    int clientY = 0;
    clientOrigin(*d, &clientX, &clientY);
    for (const ControlTemplate& control : dialogTemplate->controls) {
        // Control rectangles use the same coordinates as the dialog's, with its client origin
        // added, and the dialog's own base units, so they shrink with it.
        const int x = clientX + unitsToPixelsX(control.x, metrics.dialogBaseX);
        const int y = clientY + unitsToPixelsY(control.y, metrics.dialogBaseY);
        RECT rect{x, y, x + unitsToPixelsX(control.cx, metrics.dialogBaseX),
                  y + unitsToPixelsY(control.cy, metrics.dialogBaseY)};
        const HWND made = makeWindow(*findClass(control.className), control.text, control.style | WS_CHILD, rect,
                                     dialog, 0, control.id, nullptr, &metrics);
        // A dialog is built whole or not at all: one control that fails takes down the dialog and
        // the controls made before it.
        if (made == 0) {
            DestroyWindow(dialog);
            return 0;
        }
    }
    return dialog;
}

// Announces the dialog and initialises it; the focus goes to the first tab stop unless the dialog
// procedure set it itself (by returning false).
void initialiseDialog(HWND dialog, LPARAM param) {
    // The backend hears of the dialog before WM_INITDIALOG, so the changes the procedure makes
    // there concern a dialog it already knows.
    activeBackend().dialogStarted(dialog);
    HWND first = GetNextDlgTabItem(dialog, 0, FALSE);
    // The procedure may destroy the control or the whole dialog while it initialises, so the
    // handle is tested again before it gets the focus.
    if (SendMessage(dialog, WM_INITDIALOG, static_cast<WPARAM>(first), param) != 0 && first != 0 && IsWindow(first)) {
        focusDialogControl(first);
    }
}

}  // namespace

// The dialog procedure sees each message first, and FALSE from it asks for the standard behaviour.
// For WM_INITDIALOG FALSE is itself the answer, which initialiseDialog reads as "the focus is
// already set", so it is returned as it is.
LRESULT DialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const Window* d = findWindow(window);
    if (d == nullptr) {
        return 0;
    }
    if (d->dialogProc != nullptr) {
        BOOL handled = d->dialogProc(window, message, wParam, lParam);
        if (handled != FALSE || message == WM_INITDIALOG) {
            return handled;
        }
    }
    switch (message) {
    case DM_GETDEFID: return MAKELPARAM(static_cast<WORD>(defaultPushButtonId(*d)), DC_HASDEFID);
    case WM_CLOSE: {
        // Close on a dialog is its Cancel button, as the dialog platform does it.
        HWND cancel = GetDlgItem(window, IDCANCEL);
        if (cancel != 0 && !IsWindowEnabled(cancel)) {
            MessageBeep(0);
        } else {
            // Posted, not sent, so the command is handled from the message loop after WM_CLOSE has
            // returned. A dialog without a Cancel button gets it too.
            PostMessage(window, WM_COMMAND, IDCANCEL, MAKELPARAM(static_cast<WORD>(cancel), BN_CLICKED));
        }
        return 0;
    }
    default: return DefWindowProc(window, message, wParam, lParam);
    }
}

HWND CreateDialogParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc, LPARAM param) {
    HWND dialog = buildDialog(templateName, owner, proc);
    if (dialog == 0) {
        return 0;
    }
    // The style comes from the template because buildDialog took WS_VISIBLE off the window's own.
    const DWORD style = findDialogTemplate(templateName)->style;
    initialiseDialog(dialog, param);
    if (IsWindow(dialog) && (style & WS_VISIBLE) != 0) {
        ShowWindow(dialog, SW_SHOW);
    }
    // The procedure may have destroyed the dialog during initialisation or showing; the caller
    // then gets 0, not a dead handle.
    return IsWindow(dialog) ? dialog : 0;
}

HWND CreateDialog(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc) {
    return CreateDialogParam(instance, templateName, owner, proc, 0);
}

int DialogBoxParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc, LPARAM param) {
    // The owner takes no input while the dialog runs.
    const bool reenableOwner = IsWindow(owner) && IsWindowEnabled(owner);
    HWND dialog = buildDialog(templateName, owner, proc);
    if (dialog == 0) {
        return -1;
    }
    // The owner is disabled only once the dialog exists, so a failed build leaves it as it was.
    // One that was already disabled, as under another modal dialog, is not enabled at the end.
    if (reenableOwner) {
        EnableWindow(owner, FALSE);
    }
    initialiseDialog(dialog, param);
    // A procedure that calls EndDialog during WM_INITDIALOG gets its result returned without the
    // dialog being shown or the loop running.
    if (IsWindow(dialog) && !findWindow(dialog)->ended) {
        ShowWindow(dialog, SW_SHOW);
    }
    // The window is looked up anew on each turn, because handling a message may destroy the
    // dialog.
    for (const Window* d = findWindow(dialog); d != nullptr && !d->ended; d = findWindow(dialog)) {
        MSG message;
        // Takes messages for all windows, not just the dialog's, so other windows are served while
        // it runs.
        if (!GetMessage(&message, 0, 0, 0)) {
            // The program is quitting: the dialog ends as cancelled and the loop outside sees the quit.
            PostQuitMessage(static_cast<int>(message.wParam));
            EndDialog(dialog, IDCANCEL);
            break;
        }
        if (!IsDialogMessage(dialog, &message)) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
    }
    // A dialog destroyed without EndDialog counts as cancelled, and the backend gets no
    // dialogEnded for it.
    int result = IDCANCEL;
    if (const Window* d = findWindow(dialog)) {
        result = d->result;
        activeBackend().dialogEnded(dialog, result);
    }
    // The owner takes input again before the dialog goes, so it is not left disabled with no
    // dialog in front of it.
    if (reenableOwner) {
        EnableWindow(owner, TRUE);
    }
    DestroyWindow(dialog);
    return result;
}

int DialogBox(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc) {
    return DialogBoxParam(instance, templateName, owner, proc, 0);
}

// Only records the result and sets the flag; the window lives on until DialogBoxParam's loop sees
// the flag and destroys it. The procedure can therefore go on using its controls after this call,
// and a second call before then replaces the result.
BOOL EndDialog(HWND dialog, int result) {
    Window* d = editWindow(dialog);
    if (d == nullptr || d->kind != ClassKind::Dialog) {
        return FALSE;
    }
    d->result = result;
    d->ended = true;
    return TRUE;
}

int unitsToPixelsX(int units, double baseX) {
    // Rounds to the nearest pixel, halves away from zero: 2 units at a base of 7 are 3.5, so 4
    // pixels.
    return static_cast<int>(std::lround(units * baseX / kDialogUnitsPerBaseX));
}

int unitsToPixelsY(int units, double baseY) {
    return static_cast<int>(std::lround(units * baseY / kDialogUnitsPerBaseY));
}
