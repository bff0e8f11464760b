/*
 * Ties window handles to Window objects and carries messages between them. create() registers the
 * class, loads the menu and makes the window; frameWindowProc() then looks the object up by handle
 * and calls its respond(), with DefWindowProc taking what stays unanswered. Both attach() and the
 * handle map must agree at all times, so handle_ changes only in attach(). Closing runs from
 * WM_CLOSE through canClose() to WM_DESTROY, which unties the object.
 */
#include "raskovel/frame/window.h"

#include "platform/ui/window_core.h"
#include "raskovel/frame/application.h"

#include <unordered_map>

namespace frame {

namespace {

// Built on first use. The map holds plain pointers and owns no window object; an entry lasts until
// attach() removes it.
std::unordered_map<HWND, Window*>& bindings() {
    static std::unordered_map<HWND, Window*> windows;
    return windows;
}

}  // namespace

Window::Window(Application& application, Window* parent, std::string caption)
    : application_(application), parent_(parent), caption_(std::move(caption)) {}

Window::~Window() {
    // Copied first because attach(0) clears handle_. Untying before DestroyWindow means the
    // resulting WM_DESTROY finds no object, so respond() is not called on one already being
    // destructed.
    const HWND window = handle_;
    attach(0);
    if (window != 0 && IsWindow(window)) {
        DestroyWindow(window);
    }
}

Window* Window::fromHandle(HWND window) {
    // Uses find() since operator[] would insert a null entry for every unknown handle.
    const auto found = bindings().find(window);
    return found == bindings().end() ? nullptr : found->second;
}

void Window::attach(HWND window) {
    // Drops the old binding first, so an object never stays reachable through a handle it has
    // left.
    if (handle_ != 0) {
        bindings().erase(handle_);
    }
    handle_ = window;
    if (window != 0) {
        bindings()[window] = this;
    }
}

HMENU Window::loadAssignedMenu() const {
    const HMENU menu = LoadMenu(application_.instance(), menuName_.c_str());
    if (menu == 0) {
        application_.error(kTextMenuNotLoaded, menuName_);
    }
    return menu;
}

bool Window::assignMenu(const char* menuName) {
    menuName_ = menuName;
    if (handle_ == 0) {
        return true;
    }
    const HMENU menu = loadAssignedMenu();
    return menu != 0 && SetMenu(handle_, menu) != FALSE;
}

bool Window::registerFrameClass(Application& application) {
    WNDCLASS existing;
    // The class is shared by all frame windows, so only the first create() has to register it.
    if (GetClassInfo(application.instance(), kFrameWindowClass, &existing)) {
        return true;
    }
    WNDCLASS windowClass;
    windowClass.className = kFrameWindowClass;
    windowClass.proc = frameWindowProc;
    windowClass.kind = ClassKind::Frame;
    windowClass.instance = application.instance();
    return RegisterClass(&windowClass) != 0;
}

bool Window::create() {
    if (!registerFrameClass(application_)) {
        application_.error(kTextClassNotRegistered, kFrameWindowClass);
        return false;
    }
    HMENU menu = 0;
    if (!menuName_.empty()) {
        menu = loadAssignedMenu();
        if (menu == 0) {
            return false;
        }
    }
    const HWND window =
        CreateWindow(kFrameWindowClass, caption_.c_str(), WS_OVERLAPPEDWINDOW, kFrameX, kFrameY, kFrameWidth,
                     kFrameHeight, parent_ != nullptr ? parent_->handle() : 0, menu, application_.instance(), this);
    if (window == 0) {
        application_.error(kTextWindowNotCreated, caption_);
        return false;
    }
    // WM_CREATE has normally made this binding already; attaching the same handle again just
    // erases and restores it.
    attach(window);
    setupWindow();
    return true;
}

void Window::closeWindow() { SendMessage(handle_, WM_CLOSE, 0, 0); }

bool Window::respond(Message& message) {
    switch (message.message) {
    case WM_COMMAND:
        if (LOWORD(message.wParam) == kCommandExit) {
            closeWindow();
            return true;
        }
        return false;
    case WM_SYSCOMMAND:
        if ((message.wParam & kSystemCommandMask) == SC_CLOSE) {
            closeWindow();
            return true;
        }
        return false;
    case WM_CLOSE:
        // The exit command and the system menu's Close both arrive here through closeWindow(), so
        // canClose() is asked in one place.
        if (canClose()) {
            DestroyWindow(handle_);
        }
        // True even when canClose() refuses; otherwise DefWindowProc would destroy the window
        // anyway.
        return true;
    case WM_DESTROY: {
        const bool mainWindow = application_.mainWindow() == this;
        // Leaves handle_ at 0, so the destructor later skips DestroyWindow.
        attach(0);
        if (mainWindow) {
            // Ends the loop in Application::run(); other windows may be destroyed without ending
            // the program.
            PostQuitMessage(application_.status());
        }
        return false;
    }
    default: return false;
    }
}

LRESULT Window::frameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Binds during creation, before CreateWindow returns, so that respond() already receives
    // WM_CREATE. lParam is taken as the object pointer itself.
    if (message == WM_CREATE && lParam != 0) {
        reinterpret_cast<Window*>(lParam)->attach(window);
    }
    Window* object = fromHandle(window);
    if (object == nullptr) {
        return DefWindowProc(window, message, wParam, lParam);
    }
    Message received{message, wParam, lParam, 0};
    if (object->respond(received)) {
        // Stays 0 unless the response set another result.
        return received.result;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace frame
