// Creating and destroying windows, and what identifies them (parent, id, class, style).
#include "platform/ui/backend.h"
#include "platform/ui/procedure_state.h"
#include "platform/ui/window_store.h"

#include <algorithm>
#include <set>
#include <utility>

namespace {

constexpr int kDefaultFrameX = 24;  // where a frame window of default placement goes
constexpr int kDefaultFrameY = 24;

std::set<HWND>& beingDestroyed() {
    static std::set<HWND> handles;
    return handles;
}

void sendDestroy(HWND window) {
    SendMessage(window, WM_DESTROY, 0, 0);
    if (const Window* w = findWindow(window)) {
        for (HWND child : std::vector<HWND>(w->children)) {
            sendDestroy(child);
        }
    }
}

// The procedures' states of a window and its children go once every one had its WM_DESTROY, while
// the windows still exist (releasing a state may close files and tell of it).
void releaseStates(HWND window) {
    Window* w = editWindow(window);
    if (w == nullptr) {
        return;
    }
    const std::unique_ptr<ProcedureState> released = std::move(w->state);
    if (const Window* kept = findWindow(window)) {
        for (HWND child : std::vector<HWND>(kept->children)) {
            releaseStates(child);
        }
    }
}

void removeTree(HWND window) {
    Window* w = editWindow(window);
    if (w == nullptr) {
        return;
    }
    for (HWND child : std::vector<HWND>(w->children)) {
        removeTree(child);
    }
    focusWindowGone(window);
    activeBackend().windowDestroyed(window);
    forgetWindow(window);
}

}  // namespace

HWND makeWindow(const WNDCLASS& windowClass, const char* text, DWORD style, const RECT& rect, HWND parent, HWND owner,
                int id, void* lpParam, const ScreenMetrics* units) {
    auto window = std::make_unique<Window>();
    window->className = windowClass.className;
    window->kind = windowClass.kind;
    window->proc = windowClass.proc;
    window->parent = parent;
    window->owner = owner;
    window->id = id;
    window->style = style;
    window->text = text == nullptr ? "" : text;
    window->rect = rect;
    window->visible = (style & WS_VISIBLE) != 0;
    window->enabled = (style & WS_DISABLED) == 0;
    window->readOnly = window->kind == ClassKind::Edit && (style & ES_READONLY) != 0;
    const ScreenMetrics metrics = units != nullptr ? *units : activeBackend().metrics();
    window->dialogBaseX = metrics.dialogBaseX;
    window->dialogBaseY = metrics.dialogBaseY;
    HWND handle = storeWindow(std::move(window));
    if (handle == 0) {
        return 0;
    }
    if (Window* p = editWindow(parent)) {
        p->children.push_back(handle);
    }
    activeBackend().windowCreated(handle);
    if (SendMessage(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(lpParam)) == -1) {
        DestroyWindow(handle);
        return 0;
    }
    return handle;
}

HWND CreateWindow(const char* className, const char* text, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menuOrId, HINSTANCE instance, void* lpParam) {
    registerBuiltInClasses();
    const WNDCLASS* windowClass = findClass(className);
    if (windowClass == nullptr) {
        return 0;
    }
    const bool child = (style & WS_CHILD) != 0;
    const Window* p = findWindow(parent);
    if (child && p == nullptr) {
        return 0;
    }
    const ScreenMetrics metrics = activeBackend().metrics();
    if (x == CW_USEDEFAULT) {
        x = kDefaultFrameX;
        y = kDefaultFrameY;
    }
    if (width == CW_USEDEFAULT) {
        width = metrics.width * 3 / 4;
        height = metrics.height * 3 / 4;
    }
    int originX = 0;
    int originY = 0;
    if (child) {
        clientOrigin(*p, &originX, &originY);
    }
    RECT rect{originX + x, originY + y, originX + x + width, originY + y + height};
    HWND handle = makeWindow(*windowClass, text, style, rect, child ? parent : 0, child ? 0 : parent,
                             child ? static_cast<int>(menuOrId) : 0, lpParam);
    if (handle != 0 && !child && menuOrId != 0) {
        SetMenu(handle, menuOrId);
    }
    return handle;
}

BOOL DestroyWindow(HWND window) {
    if (!IsWindow(window) || beingDestroyed().count(window) != 0) {
        return FALSE;
    }
    beingDestroyed().insert(window);
    // Owned windows go first, as they cannot outlive their owner.
    for (HWND other : topLevelWindows()) {
        const Window* w = findWindow(other);
        if (w != nullptr && w->owner == window) {
            DestroyWindow(other);
        }
    }
    if (Window* w = editWindow(window)) {
        w->ended = true;  // a modal loop running for it stops
    }
    sendDestroy(window);
    releaseStates(window);
    if (const Window* w = findWindow(window)) {
        if (Window* p = editWindow(w->parent)) {
            p->children.erase(std::remove(p->children.begin(), p->children.end(), window), p->children.end());
        }
    }
    removeTree(window);
    beingDestroyed().erase(window);
    return TRUE;
}

BOOL IsWindow(HWND window) { return findWindow(window) != nullptr; }

HWND GetParent(HWND window) {
    const Window* w = findWindow(window);
    if (w == nullptr) {
        return 0;
    }
    return w->parent != 0 ? w->parent : w->owner;
}

HWND GetDlgItem(HWND dialog, int id) {
    const Window* d = findWindow(dialog);
    if (d == nullptr) {
        return 0;
    }
    for (HWND child : d->children) {
        if (findWindow(child)->id == id) {
            return child;
        }
    }
    return 0;
}

int GetDlgCtrlID(HWND window) {
    const Window* w = findWindow(window);
    return w == nullptr ? 0 : w->id;
}

LONG GetWindowLong(HWND window, int index) {
    const Window* w = findWindow(window);
    if (w == nullptr || index != GWL_STYLE) {
        return 0;
    }
    return static_cast<LONG>(w->style);
}

LONG SetWindowLong(HWND window, int index, LONG value) {
    Window* w = editWindow(window);
    if (w == nullptr || index != GWL_STYLE) {
        return 0;
    }
    LONG previous = static_cast<LONG>(w->style);
    w->style = static_cast<DWORD>(value);
    return previous;
}

std::string GetClassName(HWND window) {
    const Window* w = findWindow(window);
    return w == nullptr ? std::string() : w->className;
}

bool setProcedureState(HWND window, std::unique_ptr<ProcedureState> state) {
    Window* w = editWindow(window);
    if (w == nullptr) {
        return false;
    }
    const std::unique_ptr<ProcedureState> previous = std::exchange(w->state, std::move(state));
    return true;
}

ProcedureState* procedureState(HWND window) {
    const Window* w = findWindow(window);
    return w == nullptr ? nullptr : w->state.get();
}
