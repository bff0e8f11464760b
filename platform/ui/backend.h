// The interface between the window core and the backend that draws it and brings the user's
// actions: the window backend (FLTK) or the script backend. Exactly one backend is active.
#pragma once

#include "platform/ui/window_core.h"
#include "platform/ui/window_model.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

enum class Change {
    Text,
    Check,
    Entries,  // list box entries or selection
    Visibility,
    Enabled,  // enabled or disabled; for an edit also read-only or not
    Position,
    Meter,
    Focus,
    Menu,
    Selection,  // the selected part of an edit's text
};

struct ScreenMetrics {
    int width = 640;
    int height = 480;
    double dialogBaseX = 7;   // pixels of 4 horizontal dialog units (the dialog font's character width)
    double dialogBaseY = 14;  // pixels of 8 vertical dialog units (the dialog font's character height)
    int frameWidth = 1;       // border of a dialog on each side, in pixels
    int captionHeight = 18;
};

class Backend {
public:
    virtual ~Backend() = default;

    virtual ScreenMetrics metrics() const = 0;
    // Whether anyone sees what the windows show (drawn, or written to a transcript); a dialog may
    // leave out what only shows (a preview) when no one does.
    virtual bool seen() const { return true; }

    virtual void windowCreated(HWND window) = 0;
    virtual void windowDestroyed(HWND window) = 0;
    virtual void windowChanged(HWND window, Change what) = 0;

    // A dialog created from a template, and the end of a modal one.
    virtual void dialogStarted(HWND dialog) = 0;
    virtual void dialogEnded(HWND dialog, int result) = 0;

    // The program waits for the user with nothing queued: report the next action (user_actions.h)
    // before returning. A backend that cannot (the script is used up, the display is gone) ends the
    // process.
    virtual void waitForUser() = 0;
    // Let input that is already there through, without waiting (the progress meter's step).
    virtual void pollUser() = 0;

    virtual int messageBox(HWND owner, const std::string& text, const std::string& caption, UINT style) = 0;
    // The user's choice in the Open dialog: a path, or nothing for Cancel. The core applies the
    // record's rules to the path and may ask again, naming the path it refused (empty the first time).
    virtual std::optional<std::string> chooseFile(const OPENFILENAME& record, const std::string& refused) = 0;
    virtual void beep() = 0;
    virtual void showHelp(HWND window, const std::string& helpFile, UINT command) = 0;
    virtual void meterOpened(HWND meterDialog, const std::string& title, std::uint32_t total) = 0;
    virtual void meterClosed(HWND meterDialog, std::uint32_t steps) = 0;
    virtual void programEnded(int exitCode) = 0;
};

// Constructs the script backend. The window backend is the program's to bring (startUserInterface),
// so that only a program with windows links the toolkit.
std::unique_ptr<Backend> makeScriptBackend(const char* programName);

// Starts the interface with a backend the program brings (the answers of a conversion from the
// command line) in place of the one startUserInterface would choose.
void startUserInterfaceWith(std::unique_ptr<Backend> backend);

// The active backend. Before startUserInterface (or after finishUserInterface) it is an in-memory
// script session with an empty script, so that code run outside a program (tests) has one.
Backend& activeBackend();
