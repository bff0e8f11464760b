// The store of windows, classes and menus behind the window core.
#include "platform/ui/window_store.h"

#include "platform/ui/backend.h"

#include <algorithm>
#include <list>
#include <map>

namespace {

// Owns the class name: RegisterClass points info.className at name, so the caller's string need
// not outlive the registration.
struct ClassEntry {
    std::string name;
    WNDCLASS info;
};

// Each Window has its own allocation, so its address stays the same while others are added or
// removed. The pointer kept in lookedUpWindow relies on this.
std::map<HWND, std::unique_ptr<Window>>& windows() {
    static std::map<HWND, std::unique_ptr<Window>> store;
    return store;
}

std::vector<HWND>& creationOrder() {
    static std::vector<HWND> order;
    return order;
}

// A list, so that the name pointer of an entry stays valid while others come and go.
std::list<ClassEntry>& classes() {
    static std::list<ClassEntry> list;
    return list;
}

std::map<HMENU, Menu>& menus() {
    static std::map<HMENU, Menu> store;
    return store;
}

HWND lastHandle = 0;

// The window last looked up: a meter's every step asks for its control several times, and finds it
// here without a search. Forgotten when that window goes.
HWND lookedUpHandle = 0;
Window* lookedUpWindow = nullptr;

}  // namespace

// Only a successful search replaces the remembered window, so a miss leaves it usable. The
// returned pointer is valid until forgetWindow is called for that handle.
Window* editWindow(HWND handle) {
    if (handle == lookedUpHandle && handle != 0) {
        return lookedUpWindow;
    }
    auto found = windows().find(handle);
    if (found == windows().end()) {
        return nullptr;
    }
    lookedUpHandle = handle;
    lookedUpWindow = found->second.get();
    return lookedUpWindow;
}

const Window* findWindow(HWND handle) { return editWindow(handle); }

HWND storeWindow(std::unique_ptr<Window> window) {
    // Handles are handed out in rising order and wrap around, so a handle just freed is not reused
    // at once (a stale handle then names no window rather than a new one).
    for (HWND tries = 0; tries < kLastWindowHandle; ++tries) {
        // Goes from 65535 back to 1, so 0 is never handed out and can mean "no window". The loop
        // makes as many tries as there are handles, so it gives up only after testing each one.
        lastHandle = lastHandle >= kLastWindowHandle ? 1 : lastHandle + 1;
        if (windows().count(lastHandle) == 0) {
            window->handle = lastHandle;
            windows()[lastHandle] = std::move(window);
            creationOrder().push_back(lastHandle);
            return lastHandle;
        }
    }
    return 0;
}

void forgetWindow(HWND handle) {
    // Erasing the entry frees the Window, so the remembered pointer must go too; otherwise
    // editWindow would return freed memory for this handle.
    if (handle == lookedUpHandle) {
        lookedUpHandle = 0;
        lookedUpWindow = nullptr;
    }
    windows().erase(handle);
    auto& order = creationOrder();
    order.erase(std::remove(order.begin(), order.end(), handle), order.end());
}

std::vector<HWND> allWindows() { return creationOrder(); }

std::vector<HWND> topLevelWindows() {
    std::vector<HWND> result;
    for (HWND handle : creationOrder()) {
        // The lookup isn't tested for null because storeWindow and forgetWindow change the map and
        // the order together: a handle in the order is in the map as well.
        if (editWindow(handle)->parent == 0) {
            result.push_back(handle);
        }
    }
    return result;
}

const WNDCLASS* findClass(const char* className) {
    if (className == nullptr) {
        return nullptr;
    }
    for (const ClassEntry& entry : classes()) {
        if (equalIgnoringCase(entry.name, className)) {
            return &entry.info;
        }
    }
    return nullptr;
}

ATOM RegisterClass(const WNDCLASS* windowClass) {
    // The built-in classes go in first, so a program can't register a class under one of their
    // names: a name already present in any letter case is refused.
    registerBuiltInClasses();
    if (windowClass == nullptr || windowClass->className == nullptr || windowClass->proc == nullptr ||
        findClass(windowClass->className) != nullptr) {
        return 0;
    }
    classes().push_back({windowClass->className, *windowClass});
    ClassEntry& entry = classes().back();
    // Set only after the entry is in the list, because the pointer must refer to the string stored
    // there and not to the caller's or a temporary one.
    entry.info.className = entry.name.c_str();
    return static_cast<ATOM>(classes().size());
}

BOOL UnregisterClass(const char* className, HINSTANCE instance) {
    auto& list = classes();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (equalIgnoringCase(it->name, className) && it->info.instance == instance) {
            // Windows still of the class lose its procedure, which may be about to be unloaded with
            // its library.
            for (auto& [handle, window] : windows()) {
                if (window->proc == it->info.proc && equalIgnoringCase(window->className, it->name)) {
                    window->proc = DefWindowProc;
                }
            }
            list.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL GetClassInfo(HINSTANCE instance, const char* className, WNDCLASS* out) {
    registerBuiltInClasses();
    const WNDCLASS* found = findClass(className);
    if (found == nullptr) {
        return FALSE;
    }
    if (out != nullptr) {
        *out = *found;
    }
    return TRUE;
}

void registerBuiltInClasses() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    const WNDCLASS builtIn[] = {
        {kButtonClass, ButtonWindowProc, ClassKind::Button, 0},
        {kStaticClass, StaticWindowProc, ClassKind::Static, 0},
        {kEditClass, EditWindowProc, ClassKind::Edit, 0},
        {kListBoxClass, ListBoxWindowProc, ClassKind::ListBox, 0},
        {kGridClass, GridWindowProc, ClassKind::Grid, 0},
        {kDialogClass, DialogWindowProc, ClassKind::Dialog, 0},
    };
    for (const WNDCLASS& windowClass : builtIn) {
        RegisterClass(&windowClass);
    }
}

const Menu* findMenu(HMENU handle) {
    auto found = menus().find(handle);
    return found == menus().end() ? nullptr : &found->second;
}

HMENU storeMenu(Menu menu) {
    // Menus are never removed from the map, so its size plus one is always a free handle, and 0
    // never names a menu.
    HMENU handle = static_cast<HMENU>(menus().size() + 1);
    menu.handle = handle;
    menus()[handle] = std::move(menu);
    return handle;
}

// Children have no frame here, so their client area starts at their own top left corner.
int frameWidthOf(const Window& window) {
    if (window.parent != 0) {
        return 0;
    }
    return activeBackend().metrics().frameWidth;
}

int captionHeightOf(const Window& window) {
    // The whole mask is compared because WS_CAPTION is made of two bits in the Windows API; a
    // window with just one of them, such as a plain border, has no caption.
    if (window.parent != 0 || (window.style & WS_CAPTION) != WS_CAPTION) {
        return 0;
    }
    return activeBackend().metrics().captionHeight;
}

void clientOrigin(const Window& window, int* x, int* y) {
    *x = window.rect.left + frameWidthOf(window);
    *y = window.rect.top + frameWidthOf(window) + captionHeightOf(window);
}

// Climbs by parent, not owner, so an owned dialog is no descendant of its owner. The climb ends at
// parent 0, which names no window.
bool isDescendant(HWND window, HWND ancestor) {
    for (const Window* w = findWindow(window); w != nullptr; w = findWindow(w->parent)) {
        if (w->handle == ancestor) {
            return true;
        }
    }
    return false;
}

// Gives 0 for a handle that names no window, and a top-level window's own handle for itself.
HWND topLevelOf(HWND window) {
    const Window* w = findWindow(window);
    while (w != nullptr && w->parent != 0) {
        w = findWindow(w->parent);
    }
    return w == nullptr ? 0 : w->handle;
}

void noteChange(HWND window, Change what) { activeBackend().windowChanged(window, what); }
