// The menu bar of a top-level window, built from the core's menu: items up to the first MF_HELP
// one on the left, that one and those after it at the right end. "&" marks an item's mnemonic and
// "\t" separates its accelerator text, shown at the right of the item.
#pragma once

#include "platform/ui/window_model.h"

#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Item.H>

#include <deque>
#include <string>
#include <vector>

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
