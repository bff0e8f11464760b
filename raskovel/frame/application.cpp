/*
 * Drives the program from main window to exit status. run() has the derived class supply the
 * window, creates and shows it, then dispatches messages until WM_QUIT, which Window posts when
 * the main window is destroyed. Dialogs run through execDialog(), which adds the error message
 * that Dialog::execute() leaves out.
 */
#include "raskovel/frame/application.h"

#include "common/messages.h"

#include "platform/ui/window_core.h"
#include "raskovel/frame/dialog.h"

namespace frame {

Application::Application(std::string name, HINSTANCE instance, HINSTANCE previousInstance, std::string commandLine,
                         int showState)
    : name_(std::move(name)),
      instance_(instance),
      previousInstance_(previousInstance),
      commandLine_(std::move(commandLine)),
      showState_(showState) {}

Application::~Application() = default;

void Application::setMainWindow(std::unique_ptr<Window> window) { mainWindow_ = std::move(window); }

int Application::run() {
    initMainWindow();
    // create() has already reported its own failure; a missing window object ends the run without
    // a message.
    if (!mainWindow_ || !mainWindow_->create()) {
        status_ = kStatusNoMainWindow;
        return status_;
    }
    ShowWindow(mainWindow_->handle(), showState_);
    UpdateWindow(mainWindow_->handle());

    MSG message;
    while (GetMessage(&message, 0, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    // GetMessage returned 0 for WM_QUIT, whose wParam carries the value given to PostQuitMessage.
    status_ = static_cast<int>(message.wParam);
    mainWindow_.reset();
    return status_;
}

int Application::execDialog(Dialog& dialog) {
    const int result = dialog.execute();
    // -1 means the dialog was never created, so it must not be used as an endDialog() result.
    if (result == -1) {
        error(kTextDialogNotCreated, dialog.templateName());
    }
    return result;
}

void Application::error(const std::string& text) const {
    MessageBox(0, text.c_str(), name_.c_str(), kFrameworkErrorStyle);
}

void Application::error(const char* format, const std::string& argument) const {
    error(withArgument(format, argument));
}

}  // namespace frame
