// The window backend on FLTK: one FLTK window per top-level window of the core, FLTK's event loop
// serving the core's waits.
#include "platform/ui/backend.h"

#include "platform/ui/fltk/action_count.h"
#include "platform/ui/fltk/display_metrics.h"
#include "platform/ui/fltk/file_chooser.h"
#include "platform/ui/fltk/help_window.h"
#include "platform/ui/fltk/message_box.h"
#include "platform/ui/fltk/top_window.h"
#include "platform/ui/help_file.h"

#include <FL/Fl.H>
#include <FL/fl_ask.H>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

// The dialog base units and screen size from the display; frame and caption keep the platform's
// usual sizes, as the window manager's own are not known before a window shows.
ScreenMetrics measureMetrics()
{
    const DisplaySizes sizes = measureDisplay();
    ScreenMetrics metrics;
    metrics.width = sizes.screenWidth;
    metrics.height = sizes.screenHeight;
    metrics.dialogBaseX = sizes.charWidth;
    metrics.dialogBaseY = sizes.charHeight;
    return metrics;
}

// The exit code when the program waits for the user with no window showing.
constexpr int kNothingShowingExitCode = 3;

class FltkBackend : public Backend {
public:
    explicit FltkBackend(const char* programName) : programName_(programName), metrics_(measureMetrics()) {}
    ~FltkBackend() override { closeAll(); }

    ScreenMetrics metrics() const override { return metrics_; }

    void windowCreated(HWND window) override
    {
        const Window* w = findWindow(window);
        if (w == nullptr) {
            return;
        }
        if (w->parent == 0) {
            windows_[window] = new TopWindow(*w);
            return;
        }
        if (TopWindow* top = topOf(*w)) {
            top->addControl(*w);
        }
    }

    void windowDestroyed(HWND window) override
    {
        const auto found = windows_.find(window);
        if (found != windows_.end()) {
            found->second->hide();
            Fl::delete_widget(found->second);
            windows_.erase(found);
            return;
        }
        for (auto& [handle, top] : windows_) {
            if (top->hasControl(window)) {
                top->removeControl(window);
                return;
            }
        }
    }

    void windowChanged(HWND window, Change what) override
    {
        const Window* w = findWindow(window);
        if (w == nullptr) {
            return;
        }
        if (TopWindow* top = w->parent == 0 ? windowOf(window) : topOf(*w)) {
            top->sync(window, what);
        }
    }

    void dialogStarted(HWND dialog) override
    {
        const Window* w = findWindow(dialog);
        TopWindow* top = windowOf(dialog);
        if (w != nullptr && top != nullptr && w->modal) {
            top->setModal();
        }
    }

    void dialogEnded(HWND dialog, int result) override {}

    void waitForUser() override
    {
        const unsigned before = userActionCount();
        while (userActionCount() == before) {
            if (Fl::first_window() == nullptr) {
                std::fprintf(stderr, "%s: waiting for the user with no window showing\n", programName_.c_str());
                std::exit(kNothingShowingExitCode);
            }
            Fl::wait();
        }
    }

    void pollUser() override { Fl::check(); }

    int messageBox(HWND owner, const std::string& text, const std::string& caption, UINT style) override
    {
        return runMessageBox(text, caption, style);
    }

    std::optional<std::string> chooseFile(const OPENFILENAME& record) override { return runFileChooser(record); }

    void beep() override { fl_beep(); }

    void showHelp(HWND window, const std::string& helpFile, UINT command) override
    {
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
    TopWindow* windowOf(HWND window) const
    {
        const auto found = windows_.find(window);
        return found == windows_.end() ? nullptr : found->second;
    }

    // The FLTK window a child is drawn in: that of its top-level ancestor.
    TopWindow* topOf(const Window& child) const
    {
        const Window* w = &child;
        while (w != nullptr && w->parent != 0) {
            w = findWindow(w->parent);
        }
        return w == nullptr ? nullptr : windowOf(w->handle);
    }

    void closeAll()
    {
        closeHelpWindow();
        for (auto& [handle, top] : windows_) {
            top->hide();
            Fl::delete_widget(top);
        }
        windows_.clear();
        Fl::check();
    }

    std::string programName_;
    ScreenMetrics metrics_;
    std::map<HWND, TopWindow*> windows_;  // deleted through Fl::delete_widget, safely inside callbacks
};

}  // namespace

std::unique_ptr<Backend> makeWindowBackend(const char* programName)
{
    if (!openDisplay()) {
        return nullptr;
    }
    return std::make_unique<FltkBackend>(programName);
}
