// The FLTK window of one top-level window of the core (a frame or a dialog): its client area, with
// the menu bar on top when it has a menu and a widget per child control.
#pragma once

#include "platform/ui/backend.h"

#include <FL/Fl_Double_Window.H>

#include <map>

class WindowMenu;

class TopWindow : public Fl_Double_Window {
public:
    explicit TopWindow(const Window& window);

    HWND handle() const { return handle_; }
    void addControl(const Window& control);
    void removeControl(HWND control);
    bool hasControl(HWND control) const { return controls_.count(control) != 0; }
    // Brings the window, or one of its controls, up to date with the core.
    void sync(HWND window, Change what);
    // A modal dialog keeps the other windows from the user while it runs.
    void setModal();

    int handle(int event) override;

private:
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
