// Texts, visibility, enabling, focus, activation and placement of windows, and the default window
// procedure.
#include "platform/text/ascii_text.h"
#include "platform/ui/backend.h"
#include "platform/ui/window_store.h"

namespace {

// The window with the focus, or 0 for none. SetFocus stores only 0 or a handle that names a window
// at that time, and focusWindowGone clears it when that window goes away.
HWND focusWindow = 0;
bool shiftDown = false;

}  // namespace

// Unknown messages and handles that name no window give 0. A new text is stored before the backend
// is told, so a backend that reads the window in response sees the new text.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = editWindow(window);
    if (w == nullptr) {
        return 0;
    }
    switch (message) {
    case WM_SETTEXT:
        // A null pointer counts as empty text.
        w->text = lParam == 0 ? "" : reinterpret_cast<const char*>(lParam);
        noteChange(window, Change::Text);
        return TRUE;
    case WM_GETTEXT: return copyIntoBuffer(w->text, reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_SYSCOMMAND:
        // The comparison is made under the mask, so bits outside it don't hide a close. The close
        // goes out as WM_CLOSE instead of destroying the window here, which lets the window's own
        // procedure handle it first.
        if ((wParam & kSystemCommandMask) == SC_CLOSE) {
            SendMessage(window, WM_CLOSE, 0, 0);
        }
        return 0;
    // The window w points to may be freed once DestroyWindow returns, so nothing may read it after
    // this call.
    case WM_CLOSE: DestroyWindow(window); return 0;
    default: return 0;
    }
}

LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return proc == nullptr ? 0 : proc(window, message, wParam, lParam);
}

// Goes through WM_SETTEXT instead of writing the text directly, so a window procedure that handles
// the message itself decides what is stored and whether the call succeeds.
BOOL SetWindowText(HWND window, const char* text) {
    if (!IsWindow(window)) {
        return FALSE;
    }
    return SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0;
}

int GetWindowText(HWND window, char* out, int size) {
    if (!IsWindow(window)) {
        // The caller gets an empty string even when the handle names no window, provided the
        // buffer has room for the terminator.
        if (out != nullptr && size > 0) {
            out[0] = '\0';
        }
        return 0;
    }
    return static_cast<int>(SendMessage(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(out)));
}

int GetWindowTextLength(HWND window) {
    return IsWindow(window) ? static_cast<int>(SendMessage(window, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, const char* text) { return SetWindowText(GetDlgItem(dialog, id), text); }

UINT GetDlgItemText(HWND dialog, int id, char* out, int size) {
    return static_cast<UINT>(GetWindowText(GetDlgItem(dialog, id), out, size));
}

// Returns the visibility before the call, not success. Any state but SW_HIDE shows the window. The
// flag and WS_VISIBLE change together, and the backend is told only of a real change.
BOOL ShowWindow(HWND window, int showState) {
    Window* w = editWindow(window);
    if (w == nullptr) {
        return FALSE;
    }
    BOOL wasVisible = w->visible ? TRUE : FALSE;
    bool visible = showState != SW_HIDE;
    if (visible != w->visible) {
        w->visible = visible;
        if (visible) {
            w->style |= WS_VISIBLE;
        } else {
            w->style &= ~WS_VISIBLE;
        }
        noteChange(window, Change::Visibility);
    }
    return wasVisible;
}

void UpdateWindow(HWND window) {}

// Returns whether the window was disabled before: enabling a disabled window twice gives TRUE,
// then FALSE. Any nonzero argument enables it.
BOOL EnableWindow(HWND window, BOOL enable) {
    Window* w = editWindow(window);
    if (w == nullptr) {
        return FALSE;
    }
    BOOL wasDisabled = w->enabled ? FALSE : TRUE;
    bool enabled = enable != FALSE;
    if (enabled != w->enabled) {
        w->enabled = enabled;
        if (enabled) {
            w->style &= ~WS_DISABLED;
        } else {
            w->style |= WS_DISABLED;
        }
        noteChange(window, Change::Enabled);
    }
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND window) {
    const Window* w = findWindow(window);
    return w != nullptr && w->enabled ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
    const Window* w = findWindow(window);
    return w != nullptr && w->visible ? TRUE : FALSE;
}

HWND SetFocus(HWND window) {
    HWND previous = focusWindow;
    if (window != 0 && !IsWindow(window)) {
        return 0;
    }
    // Stored before either notice, so a backend that asks GetFocus while handling the old window's
    // notice already gets the new one. Moving the focus sends two notices; setting it again on the
    // same window sends one.
    focusWindow = window;
    if (previous != 0 && previous != window) {
        noteChange(previous, Change::Focus);
    }
    if (window != 0) {
        noteChange(window, Change::Focus);
    }
    return previous;
}

HWND GetFocus() { return focusWindow; }

void focusWindowGone(HWND window) {
    if (focusWindow == window) {
        focusWindow = 0;
    }
}

// Searches from the newest window back. Unlike userInputWindow it doesn't look at system-modal
// dialogs, so the two can give different windows.
HWND GetActiveWindow() {
    std::vector<HWND> windows = topLevelWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const Window* w = findWindow(*it);
        if (w->visible && w->enabled) {
            return *it;
        }
    }
    return 0;
}

namespace {

// The kind is tested because the low style bits are class-specific: the bit of DS_SYSMODAL can
// mean something else on a window that is no dialog. A disabled dialog still counts, a hidden one
// doesn't.
bool isSystemModal(const Window& w) { return w.kind == ClassKind::Dialog && w.visible && (w.style & DS_SYSMODAL) != 0; }

}  // namespace

bool takesUserInput(HWND topLevel) {
    const Window* w = findWindow(topLevel);
    if (w == nullptr || w->parent != 0 || !w->visible || !w->enabled) {
        return false;
    }
    // The list is in creation order: the windows after this one are newer.
    const std::vector<HWND> windows = topLevelWindows();
    // Set once the loop passes the window itself, so older dialogs are ignored. With windows 1, 2
    // and 3 in creation order and 2 system-modal, 1 gets false, while 2 and 3 still take input.
    bool after = false;
    for (HWND other : windows) {
        if (other == topLevel) {
            after = true;
        } else if (after && isSystemModal(*findWindow(other))) {
            return false;
        }
    }
    return true;
}

HWND userInputWindow() {
    const std::vector<HWND> windows = topLevelWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (takesUserInput(*it)) {
            return *it;
        }
    }
    return 0;
}

int GetKeyState(int virtualKey) { return virtualKey == static_cast<int>(VK_SHIFT) && shiftDown ? kKeyDownBit : 0; }

void setShiftDown(bool down) { shiftDown = down; }

BOOL GetWindowRect(HWND window, RECT* out) {
    const Window* w = findWindow(window);
    if (w == nullptr || out == nullptr) {
        return FALSE;
    }
    *out = w->rect;
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* out) {
    const Window* w = findWindow(window);
    if (w == nullptr || out == nullptr) {
        return FALSE;
    }
    // The frame counts on both sides, the caption once. With a frame of 4 and a caption of 20, an
    // outer size of 200 by 150 leaves a client area of 192 by 122.
    int frame = frameWidthOf(*w);
    *out = RECT{0, 0, w->rect.right - w->rect.left - 2 * frame,
                w->rect.bottom - w->rect.top - 2 * frame - captionHeightOf(*w)};
    return TRUE;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    Window* w = editWindow(window);
    if (w == nullptr) {
        return FALSE;
    }
    // Children are placed in their parent's client area, top-level windows on the screen.
    int originX = 0;
    // Parent 0 names no window, so for a top-level window the origin stays 0, 0.
    int originY = 0;
    if (const Window* p = findWindow(w->parent)) {
        clientOrigin(*p, &originX, &originY);
    }
    RECT rect = w->rect;
    if ((flags & SWP_NOMOVE) == 0) {
        // The right and bottom edges shift first, while left and top still hold the old position;
        // this keeps the size. Moving left from 10 to 30 takes a right edge of 60 to 80.
        rect.right += originX + x - rect.left;
        rect.bottom += originY + y - rect.top;
        rect.left = originX + x;
        rect.top = originY + y;
    }
    if ((flags & SWP_NOSIZE) == 0) {
        // Measured from the left and top just set, so this step has to follow the move.
        rect.right = rect.left + width;
        rect.bottom = rect.top + height;
    }
    // Children keep their place in their parent when the parent moves.
    int dx = rect.left - w->rect.left;
    int dy = rect.top - w->rect.top;
    w->rect = rect;
    // Rectangles are in screen pixels, so every level of descendants needs the same shift, not
    // just the direct children. Each child taken off the list adds its own children. The backend
    // is told only about the window that was moved.
    std::vector<HWND> pending(w->children);
    while (!pending.empty()) {
        Window* child = editWindow(pending.back());
        pending.pop_back();
        child->rect =
            RECT{child->rect.left + dx, child->rect.top + dy, child->rect.right + dx, child->rect.bottom + dy};
        pending.insert(pending.end(), child->children.begin(), child->children.end());
    }
    noteChange(window, Change::Position);
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(window, 0, x, y, width, height, SWP_NOZORDER);
}

int GetSystemMetrics(int index) {
    const ScreenMetrics metrics = activeBackend().metrics();
    switch (index) {
    case SM_CXSCREEN: return metrics.width;
    case SM_CYSCREEN: return metrics.height;
    default: return 0;
    }
}
