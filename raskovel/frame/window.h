// Windows of the application framework: an object that owns one window of the window core and
// answers its messages through its response table.
//
// A window without parent is a top-level frame window of the framework's class, created by create();
// its menu is assigned by name. The framework's own responses: the exit command closes the window,
// closing asks canClose() and then destroys it, and destroying the application's main window ends
// the application with its status.
#pragma once

#include "raskovel/frame/response_table.h"

#include <string>

namespace frame {

class Application;

// The framework's standard exit command (File, Exit).
constexpr UINT kCommandExit = 24340;

// The window class the framework registers for its frame windows.
constexpr const char* kFrameWindowClass = "FrameWindow";

// Where the framework places a frame window, in pixels.
constexpr int kFrameX = 40;
constexpr int kFrameY = 40;
constexpr int kFrameWidth = 480;
constexpr int kFrameHeight = 320;

class Window {
public:
    Window(Application& application, Window* parent, std::string caption);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND handle() const { return handle_; }
    Window* parent() const { return parent_; }
    Application& application() const { return application_; }
    const std::string& caption() const { return caption_; }

    // Names the menu resource of the window; set at once when the window exists.
    bool assignMenu(const char* menuName);
    // Creates the window of the core; false after the framework's message.
    bool create();
    // Asks the window to close, as the system menu's Close does.
    void closeWindow();

    // The object of a window of the core, or nullptr.
    static Window* fromHandle(HWND window);

    // Answers a message; false when neither the tables nor the framework's defaults took it.
    virtual bool respond(Message& message);

protected:
    // Called once the window exists, before it is shown.
    virtual void setupWindow() {}
    // Whether the window may close now.
    virtual bool canClose() { return true; }

    // Ties the object to its window of the core (or unties it, with 0).
    void attach(HWND window);

private:
    static LRESULT frameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static bool registerFrameClass(Application& application);
    // The assigned menu, loaded; 0 after the framework's message.
    HMENU loadAssignedMenu() const;

    Application& application_;
    Window* parent_;
    std::string caption_;
    std::string menuName_;
    HWND handle_ = 0;
};

}  // namespace frame
