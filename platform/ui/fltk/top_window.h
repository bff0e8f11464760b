// The FLTK window of one top-level window of the core (a frame or a dialog): its client area, with
// the menu bar on top when it has a menu and a widget per child control; and the count of the user's
// actions its widgets report to the core.
#pragma once

#include "platform/ui/backend.h"
#include "platform/ui/window_model.h"

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Item.H>

#include <deque>
#include <map>
#include <string>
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
    // Once the window manager has taken in the window just shown (and its owner is known to it),
    // puts it where the core keeps it, inside the screen, whatever the manager did with the place
    // asked for.
    void settle();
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

// The menu bar of a top-level window, built from the core's menu: items up to the first MF_HELP
// one on the left, that one and those after it at the right end. "&" marks an item's mnemonic and
// "\t" separates its accelerator text, shown at the right of the item.

// The menu bar's height in pixels, grown with the display's dots per inch.
int menuBarHeight();

class WindowMenu : public Fl_Group {
public:
    WindowMenu(int x, int y, int w, HWND window);
    // Shows menu (nullptr: none).
    void setMenu(const Menu* menu);

private:
    static void chosen(Fl_Widget* bar, void* id);
    void addItems(const std::vector<MenuItem>& items, std::vector<Fl_Menu_Item>& out);
    void layoutBars();

    HWND window_;
    Fl_Menu_Bar* left_;
    Fl_Menu_Bar* right_;
    std::deque<std::string> labels_;  // the items' texts, kept while the bars show them
    std::vector<Fl_Menu_Item> leftItems_;
    std::vector<Fl_Menu_Item> rightItems_;
};

// How many user actions the window backend has reported to the core, so that a wait ends after one.
void countUserAction();
unsigned userActionCount();
