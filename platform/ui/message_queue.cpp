// The program's message queue and the sending, posting, waiting and dispatching of messages.
#include "platform/ui/window_store.h"

#include <deque>

namespace {

std::deque<MSG>& queue() {
    static std::deque<MSG> messages;
    return messages;
}

bool quitPosted = false;
int quitCode = 0;

bool matches(const MSG& message, HWND window, UINT first, UINT last) {
    if (window != 0 && !isDescendant(message.hwnd, window)) {
        return false;
    }
    return (first == 0 && last == 0) || (message.message >= first && message.message <= last);
}

// Takes (or, without remove, copies) the first queued message that fits the filter. The quit
// message comes only when nothing else is queued.
bool takeQueued(MSG* out, HWND window, UINT first, UINT last, bool remove) {
    auto& messages = queue();
    // Mostly nothing waits: a meter's step drains the queue at every record.
    if (messages.empty() && !quitPosted)
        return false;
    for (auto it = messages.begin(); it != messages.end(); ++it) {
        if (matches(*it, window, first, last)) {
            *out = *it;
            if (remove) {
                messages.erase(it);
            }
            return true;
        }
    }
    if (quitPosted) {
        *out = MSG{0, WM_QUIT, static_cast<WPARAM>(quitCode), 0};
        if (remove) {
            quitPosted = false;
        }
        return true;
    }
    return false;
}

}  // namespace

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const Window* w = findWindow(window);
    if (w == nullptr || w->proc == nullptr) {
        return 0;
    }
    return w->proc(window, message, wParam, lParam);
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessage(GetDlgItem(dialog, id), message, wParam, lParam);
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window != 0 && !IsWindow(window)) {
        return FALSE;
    }
    queue().push_back(MSG{window, message, wParam, lParam});
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    quitPosted = true;
    quitCode = exitCode;
}

BOOL GetMessage(MSG* out, HWND window, UINT first, UINT last) {
    while (!takeQueued(out, window, first, last, true))
        activeBackend().waitForUser();
    return out->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(MSG* out, HWND window, UINT first, UINT last, UINT remove) {
    activeBackend().pollUser();
    return takeQueued(out, window, first, last, (remove & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* message) { return FALSE; }

LRESULT DispatchMessage(const MSG* message) {
    if (message == nullptr || message->hwnd == 0) {
        return 0;
    }
    return SendMessage(message->hwnd, message->message, message->wParam, message->lParam);
}

void clearMessageQueue() {
    queue().clear();
    quitPosted = false;
    quitCode = 0;
}
