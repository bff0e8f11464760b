// The button class: push buttons, check boxes, radio buttons and group boxes, by style. A click
// changes the check as the style says and tells the parent with BN_CLICKED.
#include "platform/ui/window_store.h"

namespace {

// The bits of a button's style that BM_SETSTYLE sets: its low word.
constexpr DWORD kButtonStyleBits = 0xFFFF;

// Stores and announces a check only when it differs from the present one, so callers may set a
// whole group again and only the buttons that change are redrawn or reported.
void setCheck(HWND button, UINT check) {
    Window* w = editWindow(button);
    if (w != nullptr && w->check != check) {
        w->check = check;
        noteChange(button, Change::Check);
    }
}

// An automatic radio button takes the check from the other radio buttons of its group.
void checkInGroup(const Window& button) {
    for (HWND member : groupOf(button)) {
        const Window* sibling = findWindow(member);
        // A group may also hold controls that are not radio buttons, and those keep their check.
        if (isRadioButton(*sibling)) {
            setCheck(member, member == button.handle ? BST_CHECKED : BST_UNCHECKED);
        }
    }
}

// The check changes before the parent hears BN_CLICKED, so its handler reads the new state. Types
// without "auto" fall to the default case: their check stays as it is, and the parent decides.
void click(HWND window) {
    const Window* w = findWindow(window);
    if (w == nullptr || !w->enabled || (w->style & BS_TYPEMASK) == BS_GROUPBOX) {
        return;
    }
    switch (w->style & BS_TYPEMASK) {
    case BS_AUTOCHECKBOX: setCheck(window, w->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED); break;
    // Steps through unchecked, checked and indeterminate: 0 to 1, 1 to 2, and (2 + 1) % 3 back to
    // 0.
    case BS_AUTO3STATE: setCheck(window, (w->check + 1) % 3); break;
    case BS_AUTORADIOBUTTON: checkInGroup(*w); break;
    default: break;
    }
    SetFocus(window);
    SendMessage(w->parent, WM_COMMAND, static_cast<WPARAM>(w->id), MAKELPARAM(static_cast<WORD>(window), BN_CLICKED));
}

}  // namespace

// The type is a number within BS_TYPEMASK, not a set of flags, so it is compared whole.
bool isRadioButton(const Window& control) {
    const DWORD type = control.style & BS_TYPEMASK;
    return control.kind == ClassKind::Button && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON);
}

// A group runs from the nearest WS_GROUP control at or before this one up to the next that has the
// style. With children A (WS_GROUP), B, C, D (WS_GROUP), asking for C walks back to A and gives A,
// B, C. A control with no parent is a group of its own.
std::vector<HWND> groupOf(const Window& control) {
    const Window* parent = findWindow(control.parent);
    if (parent == nullptr) {
        return {control.handle};
    }
    const std::vector<HWND>& siblings = parent->children;
    std::size_t index = 0;
    while (index < siblings.size() && siblings[index] != control.handle) {
        ++index;
    }
    if (index == siblings.size()) {
        return {control.handle};
    }
    std::size_t first = index;
    while (first > 0 && (findWindow(siblings[first])->style & WS_GROUP) == 0) {
        --first;
    }
    std::vector<HWND> group{siblings[first]};
    // Starts after the first member, whose own WS_GROUP would end the loop at once.
    for (std::size_t i = first + 1; i < siblings.size() && (findWindow(siblings[i])->style & WS_GROUP) == 0; ++i) {
        group.push_back(siblings[i]);
    }
    return group;
}

LRESULT ButtonWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = editWindow(window);
    if (w == nullptr) {
        return 0;
    }
    switch (message) {
    case BM_GETCHECK:
    case BM_GETSTATE: return w->check;
    case BM_SETCHECK: setCheck(window, static_cast<UINT>(wParam)); return 0;
    case BM_SETSTATE: return 0;
    case BM_SETSTYLE:
        // The high word keeps the window's own bits, such as WS_TABSTOP and WS_GROUP, which
        // tabbing and groupOf read.
        w->style = (w->style & ~kButtonStyleBits) | (static_cast<DWORD>(wParam) & kButtonStyleBits);
        noteChange(window, Change::Check);
        return 0;
    case WM_LBUTTONUP: click(window); return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
    }
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND button = GetDlgItem(dialog, id);
    if (button == 0) {
        return FALSE;
    }
    SendMessage(button, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0));
}

BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    for (int id = firstId; id <= lastId; ++id) {
        // The range includes both ends and goes by id, not by WS_GROUP; an id with no control is
        // passed over.
        CheckDlgButton(dialog, id, id == checkId ? BST_CHECKED : BST_UNCHECKED);
    }
    return TRUE;
}
