// The window backend on FLTK: one FLTK window per top-level window of the core, FLTK's event loop
// serving the core's waits.
#include "platform/ui/fltk/window_backend.h"

#include "platform/ui/fltk/backend_windows.h"
#include "platform/ui/fltk/display.h"
#include "platform/ui/fltk/file_chooser.h"
#include "platform/ui/fltk/top_window.h"
#include "platform/ui/help_file.h"

#include <FL/Fl.H>
#include <FL/Fl_Tooltip.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// The dialog base units and screen size from the display; frame and caption keep the platform's
// usual sizes, as the window manager's own are not known before a window shows.
ScreenMetrics measureMetrics() {
    const DisplaySizes sizes = measureDisplay();
    ScreenMetrics metrics;
    metrics.width = sizes.screenWidth;
    metrics.height = sizes.screenHeight;
    metrics.dialogBaseX = sizes.charWidth;
    metrics.dialogBaseY = sizes.charHeight;
    metrics.captionHeight = scaledPixels(metrics.captionHeight);
    return metrics;
}

// The exit code when the program waits for the user with no window showing.
constexpr int kNothingShowingExitCode = 3;
// How often a run that steps its meter lets the display's events in.
constexpr std::chrono::milliseconds kPollInterval{20};

class FltkBackend : public Backend {
public:
    explicit FltkBackend(const char* programName) : programName_(programName), metrics_(measureMetrics()) {}
    ~FltkBackend() override { closeAll(); }

    // Frame and caption are the window manager's once it has told them for a window shown.
    ScreenMetrics metrics() const override {
        if (!framesKnown_) {
            for (TopWindow* top : TopWindow::all()) {
                FrameExtents extents;
                if (top->border() != 0 && frameExtents(*top, extents) && extents.top > 0) {
                    metrics_.frameWidth = std::max({extents.left, extents.right, extents.bottom, 1});
                    metrics_.captionHeight = std::max(extents.top - metrics_.frameWidth, 0);
                    framesKnown_ = true;
                    break;
                }
            }
        }
        return metrics_;
    }

    void windowCreated(HWND window) override {
        const Window* w = findWindow(window);
        if (w == nullptr) {
            return;
        }
        if (w->parent == 0) {
            new TopWindow(*w);
            return;
        }
        if (TopWindow* top = topOf(*w)) {
            top->addControl(*w);
        }
    }

    void windowDestroyed(HWND window) override {
        if (TopWindow* top = TopWindow::find(window)) {
            top->release();
            top->hide();
            Fl::delete_widget(top);
            // The keyboard goes back to the window that takes the input once this one is gone from
            // the core too (the owner of a dialog that ended), as no window manager may be there to
            // hand it on.
            Fl::add_timeout(0.0, keyboardToInputWindow);
            return;
        }
        for (TopWindow* top : TopWindow::all()) {
            if (top->hasControl(window)) {
                top->removeControl(window);
                return;
            }
        }
    }

    void windowChanged(HWND window, Change what) override {
        const Window* w = findWindow(window);
        if (w == nullptr) {
            return;
        }
        TopWindow* top = w->parent == 0 ? TopWindow::find(window) : topOf(*w);
        if (top == nullptr) {
            return;
        }
        const bool wasShown = top->shown() != 0;
        top->sync(window, what);
        if (w->parent == 0 && what == Change::Visibility && !wasShown && top->shown()) {
            // An owned window comes up above its owner and takes the keyboard from it.
            keepAbove(*top, TopWindow::find(w->owner));
            if (takesUserInput(window)) {
                giveKeyboard(*top);
            }
            top->settle();
        }
    }

    void dialogStarted(HWND dialog) override {}

    void dialogEnded(HWND dialog, int result) override {}

    void waitForUser() override {
        const unsigned before = userActionCount();
        while (userActionCount() == before) {
            if (Fl::first_window() == nullptr) {
                std::fprintf(stderr, "%s: waiting for the user with no window showing\n", programName_.c_str());
                std::exit(kNothingShowingExitCode);
            }
            Fl::wait();
        }
    }

    void pollUser() override {
        // A long run steps its meter far more often than a screen changes or a hand moves: the
        // display is looked at once in a while, which is soon enough for a click on Cancel.
        const auto now = std::chrono::steady_clock::now();
        if (now - lastPoll_ >= kPollInterval) {
            lastPoll_ = now;
            Fl::check();
        }
    }

    int messageBox(HWND owner, const std::string& text, const std::string& caption, UINT style) override {
        return runMessageBox(text, caption, style, ownerWindow(owner));
    }

    std::optional<std::string> chooseFile(const OPENFILENAME& record, const std::string& refused) override {
        return runFileChooser(record, ownerWindow(record.hwndOwner), refused);
    }

    void beep() override { fl_beep(); }

    void showHelp(HWND window, const std::string& helpFile, UINT command) override {
        if (command == HELP_QUIT) {
            closeHelpWindow();
        } else {
            const std::string path = resolveHelpFile(helpFile);
            showHelpWindow(path.empty() ? helpFile : path);
        }
    }

    void meterOpened(HWND meterDialog, const std::string& title, std::uint32_t total) override {}
    void meterClosed(HWND meterDialog, std::uint32_t steps) override {}

    void programEnded(int exitCode) override { closeAll(); }

private:
    static void keyboardToInputWindow(void*) {
        if (TopWindow* next = TopWindow::find(userInputWindow())) {
            giveKeyboard(*next);
        }
    }

    // The FLTK window a box or dialog of the backend's own belongs above: its owner's, or, for one
    // without an owner, that of the window the user's input belongs to.
    static Fl_Window* ownerWindow(HWND owner) {
        if (TopWindow* top = TopWindow::find(owner)) {
            return top;
        }
        return TopWindow::find(userInputWindow());
    }

    // The FLTK window a child is drawn in: that of its top-level ancestor.
    TopWindow* topOf(const Window& child) const {
        const Window* w = &child;
        while (w != nullptr && w->parent != 0) {
            w = findWindow(w->parent);
        }
        return w == nullptr ? nullptr : TopWindow::find(w->handle);
    }

    void closeAll() {
        closeHelpWindow();
        for (TopWindow* top : TopWindow::all()) {
            top->release();
            top->hide();
            Fl::delete_widget(top);
        }
        Fl::check();
    }

    std::string programName_;
    mutable ScreenMetrics metrics_;
    mutable bool framesKnown_ = false;
    std::chrono::steady_clock::time_point lastPoll_{};
};

}  // namespace

std::unique_ptr<Backend> makeWindowBackend(const char* programName) {
    if (!openDisplay(programName)) {
        return nullptr;
    }
    // The program's name is its windows' class, by which desktops find its launcher and icon.
    Fl_Window::default_xclass(programName);
    // Tooltips (a shortened name shown whole) in the dialog font, at the display's size.
    Fl_Tooltip::font(kDialogFont);
    Fl_Tooltip::size(dialogFontSize());
    return std::make_unique<FltkBackend>(programName);
}

Backend* MakeWindowBackend(const char* programName) { return makeWindowBackend(programName).release(); }
