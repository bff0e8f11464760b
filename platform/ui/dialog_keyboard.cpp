// The dialog keyboard: Enter presses the default button, Escape Cancel, Tab moves the focus among
// the tab stops. Every other message for the dialog or its controls is dispatched here too.
#include "platform/ui/window_store.h"

#include <algorithm>

namespace {

bool isPushButton(const Window* w) {
    if (w == nullptr || w->kind != ClassKind::Button) {
        return false;
    }
    DWORD type = w->style & BS_TYPEMASK;
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// A disabled button only beeps. An id without a control is still sent as a command, with 0 for the
// handle, so Escape reaches a dialog that has no Cancel button.
void pressButton(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    if (control != 0 && !IsWindowEnabled(control)) {
        MessageBeep(0);
        return;
    }
    SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(static_cast<WORD>(control), BN_CLICKED));
}

// A focused push button of this dialog wins over the dialog's own default; after that the dialog
// is asked, and IDOK is the last resort.
int defaultButtonId(HWND dialog) {
    const Window* focus = findWindow(GetFocus());
    if (isPushButton(focus) && focus->parent == dialog) {
        return focus->id;
    }
    LRESULT answer = SendMessage(dialog, DM_GETDEFID, 0, 0);
    // The high word marks a real answer and the low word is the id. A reply without the mark, such
    // as 0, gives IDOK.
    return HIWORD(static_cast<std::uintptr_t>(answer)) == DC_HASDEFID ? LOWORD(static_cast<std::uintptr_t>(answer))
                                                                      : IDOK;
}

bool isTabStop(HWND control) {
    const Window* w = findWindow(control);
    return w != nullptr && (w->style & WS_TABSTOP) != 0 && w->visible && w->enabled;
}

// A control does not count as in a group with itself, so when Tab comes round to the only tab
// stop, the focus stays there instead of being moved on.
bool sameGroup(HWND control, HWND other) {
    const Window* w = findWindow(control);
    if (w == nullptr || other == control || !isRadioButton(*w)) {
        return false;
    }
    const std::vector<HWND> group = groupOf(*w);
    return std::find(group.begin(), group.end(), other) != group.end();
}

// Tab into a group of radio buttons lands on its checked one, wherever the tab stop stands.
HWND checkedInGroup(HWND control) {
    const Window* w = findWindow(control);
    if (w == nullptr || !isRadioButton(*w)) {
        return control;
    }
    for (HWND member : groupOf(*w)) {
        const Window* button = findWindow(member);
        // The checked button need not have WS_TABSTOP itself, but a hidden or disabled one cannot
        // take the focus, and then the tab stop is used.
        if (isRadioButton(*button) && button->check == BST_CHECKED && button->visible && button->enabled) {
            return member;
        }
    }
    return control;
}

}  // namespace

void focusDialogControl(HWND control) {
    SetFocus(control);
    const Window* w = findWindow(control);
    if (w != nullptr && w->kind == ClassKind::Edit) {
        // Selects the whole text, from 0 to the largest 16-bit end, so that typing replaces it.
        SendMessage(control, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
    }
}

HWND GetNextDlgTabItem(HWND dialog, HWND ctl, BOOL previous) {
    const Window* d = findWindow(dialog);
    if (d == nullptr || d->children.empty()) {
        return 0;
    }
    const std::vector<HWND>& children = d->children;
    const int count = static_cast<int>(children.size());
    int start = -1;
    for (int i = 0; i < count; ++i) {
        if (children[static_cast<std::size_t>(i)] == ctl) {
            start = i;
        }
    }
    // Going back is a step of count - 1, which keeps the index from turning negative. With 5
    // children and a start of 1, the candidates are (1 + 4) % 5 = 0, then (1 + 8) % 5 = 4.
    const int step = previous ? count - 1 : 1;
    if (start < 0) {
        start = previous ? 0 : count - 1;  // so that the first step lands on the first (last) control
    }
    // The last turn, n == count, comes back to the start, so a sole tab stop is its own successor;
    // 0 means there is no tab stop at all.
    for (int n = 1; n <= count; ++n) {
        HWND candidate = children[static_cast<std::size_t>((start + n * step) % count)];
        if (isTabStop(candidate)) {
            return candidate;
        }
    }
    return 0;
}

// TRUE means the message has been dealt with, and the caller must not dispatch it again. FALSE
// leaves it to the caller, as for a window outside this dialog.
BOOL IsDialogMessage(HWND dialog, MSG* message) {
    if (message == nullptr || !IsWindow(dialog) || message->hwnd == 0 || !isDescendant(message->hwnd, dialog)) {
        return FALSE;
    }
    if (message->message == WM_KEYDOWN) {
        switch (message->wParam) {
        case VK_RETURN: pressButton(dialog, defaultButtonId(dialog)); return TRUE;
        case VK_ESCAPE: pressButton(dialog, IDCANCEL); return TRUE;
        case VK_TAB: {
            const bool backwards = (GetKeyState(static_cast<int>(VK_SHIFT)) & kKeyDownBit) != 0;
            const HWND focus = GetFocus();
            HWND next = GetNextDlgTabItem(dialog, focus, backwards);
            // From a radio button the focus leaves its group, past the group's own tab stop.
            if (next != 0 && sameGroup(next, focus)) {
                // With the tab stop on R1 and the focus on R2 of the same group, Shift+Tab first
                // finds R1; searching again from R1 reaches the control before the group.
                next = GetNextDlgTabItem(dialog, next, backwards);
            }
            if (next != 0) {
                focusDialogControl(checkedInGroup(next));
            }
            return TRUE;
        }
        default: break;
        }
    }
    DispatchMessage(message);
    return TRUE;
}
