// The FLTK window of one top-level window of the core (a frame or a dialog): its client area, with
// the menu bar on top when it has a menu and a widget per child control.
#pragma once

#include "platform/ui/backend.h"

#include <FL/Fl_Double_Window.H>

#include <map>
#include <vector>

class WindowMenu;

class TopWindow : public Fl_Double_Window {
public:
    explicit TopWindow(const Window& window);
    ~TopWindow() override;

    // The FLTK window of a top-level window of the core, or nullptr; and every one of them.
    static TopWindow* find(HWND window);
    static std::vector<TopWindow*> all();
    // The core's window is gone: find no longer gives this one, which is deleted soon.
    void release();

    HWND handle() const { return handle_; }
    void addControl(const Window& control);
    void removeControl(HWND control);
    bool hasControl(HWND control) const { return controls_.count(control) != 0; }
    // Brings the window, or one of its controls, up to date with the core.
    void sync(HWND window, Change what);
    int handle(int event) override;

private:
    // Gives the widget of the core's focus control the keyboard focus, with its selection.
    void restoreFocus();
    // What happens to the user's input while the core gives it to another window.
    int refuseInput(int event);
    static void closeChosen(Fl_Widget* widget, void*);
    void place(const Window& window);
    void placeControl(Fl_Widget& widget, const Window& control);
    void syncMenu(const Window& window);
    int menuHeight() const;

    HWND handle_;
    bool isDialog_;
    WindowMenu* menu_ = nullptr;
    std::map<HWND, Fl_Widget*> controls_;
};
