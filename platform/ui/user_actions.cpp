// The user's actions, turned into the queued messages a control would receive or send.
#include "platform/ui/user_actions.h"

#include "platform/ui/window_store.h"

void userClick(HWND control) { PostMessage(control, WM_LBUTTONUP, 0, 0); }

void userSelect(HWND listBox, int index) {
    if (index >= 0) {
        PostMessage(listBox, WM_LBUTTONDOWN, static_cast<WPARAM>(index), 0);
    }
}

void userDoubleClick(HWND listBox) { PostMessage(listBox, WM_LBUTTONDBLCLK, 0, 0); }

void userType(HWND edit, const std::string& text) {
    Window* w = editWindow(edit);
    if (w == nullptr || w->readOnly || !w->enabled) {
        return;
    }
    std::string typed;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A multi-line edit holds CR LF between its lines, whichever break was typed.
        if ((w->style & ES_MULTILINE) != 0 && c == '\n' && (i == 0 || text[i - 1] != '\r')) {
            typed += '\r';
        }
        typed += (w->style & ES_UPPERCASE) != 0 ? upperCase(c) : c;
    }
    if (w->textLimit > 0 && typed.size() > static_cast<std::size_t>(w->textLimit)) {
        typed.resize(static_cast<std::size_t>(w->textLimit));
    }
    w->text = typed;
    w->selectionStart = typed.size();  // the caret after what was typed
    w->selectionEnd = typed.size();
    noteChange(edit, Change::Text);
    SetFocus(edit);
    PostMessage(w->parent, WM_COMMAND, static_cast<WPARAM>(w->id), MAKELPARAM(static_cast<WORD>(edit), EN_CHANGE));
}

void userMenu(HWND window, UINT id) { PostMessage(window, WM_COMMAND, id, 0); }

void userKey(HWND window, WPARAM virtualKey, bool shift) {
    setShiftDown(shift);
    HWND focus = GetFocus();
    PostMessage(focus != 0 && isDescendant(focus, window) ? focus : window, WM_KEYDOWN, virtualKey, 0);
}

namespace {

// The letter after the "&" of a text ("&&" shows an "&" and marks nothing), or 0.
char mnemonicOf(const std::string& text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '&') {
            if (text[i + 1] != '&') {
                return text[i + 1];
            }
            ++i;
        }
    }
    return 0;
}

}  // namespace

bool userMnemonic(HWND dialog, char letter) {
    const Window* d = findWindow(dialog);
    if (d == nullptr || d->kind != ClassKind::Dialog) {
        return false;
    }
    if (letter == 0) {
        return false;
    }
    for (HWND child : d->children) {
        const Window* w = findWindow(child);
        if (w->kind != ClassKind::Static || !w->visible || (w->style & SS_NOPREFIX) != 0) {
            continue;
        }
        if (upperCase(mnemonicOf(w->text)) == upperCase(letter)) {
            if (HWND next = GetNextDlgTabItem(dialog, child, FALSE)) {
                focusDialogControl(next);
                return true;
            }
        }
    }
    return false;
}

void userClose(HWND window) { PostMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0); }
