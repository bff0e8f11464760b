// The application object of the framework: it creates the main window, runs the message loop until
// the main window is destroyed, runs modal dialogs, and reports the framework's own failures in a
// message box captioned with its name.
#pragma once

#include "raskovel/frame/window.h"

#include <memory>
#include <string>

namespace frame {

class Dialog;

// The status of a run whose main window could not be made.
constexpr int kStatusNoMainWindow = 1;

// The framework's own messages: no owner, the stop icon and an OK button, task-modal.
constexpr UINT kFrameworkErrorStyle = MB_ICONSTOP | MB_OK | MB_TASKMODAL;
constexpr const char* kTextDialogNotCreated = "Unable to create the dialog %s.";
constexpr const char* kTextWindowNotCreated = "Unable to create the window %s.";
constexpr const char* kTextMenuNotLoaded = "Unable to load the menu %s.";
constexpr const char* kTextClassNotRegistered = "Unable to register the window class %s.";

class Application {
public:
    Application(std::string name, HINSTANCE instance, HINSTANCE previousInstance, std::string commandLine,
                int showState);
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    const std::string& name() const { return name_; }
    HINSTANCE instance() const { return instance_; }
    HINSTANCE previousInstance() const { return previousInstance_; }
    const std::string& commandLine() const { return commandLine_; }
    Window* mainWindow() const { return mainWindow_.get(); }
    int status() const { return status_; }

    // Creates and shows the main window and runs the message loop; the application's status.
    int run();
    // Runs a dialog modally; its result, or -1 after the framework's message when it cannot be
    // created.
    int execDialog(Dialog& dialog);
    // Shows one of the framework's own failures.
    void error(const std::string& text) const;
    // Shows format with its %s replaced by argument.
    void error(const char* format, const std::string& argument) const;

protected:
    // Makes the main window (setMainWindow); called once by run().
    virtual void initMainWindow() = 0;
    void setMainWindow(std::unique_ptr<Window> window);

private:
    std::string name_;
    HINSTANCE instance_;
    HINSTANCE previousInstance_;
    std::string commandLine_;
    int showState_;
    int status_ = 0;
    std::unique_ptr<Window> mainWindow_;
};

}  // namespace frame
