#include "platform/ui/fltk/window_menu.h"

#include "platform/ui/fltk/accelerator_label.h"
#include "platform/ui/fltk/action_count.h"
#include "platform/ui/fltk/display_metrics.h"
#include "platform/ui/fltk/drawn_controls.h"
#include "platform/ui/fltk/labels.h"
#include "platform/ui/user_actions.h"

#include <FL/Fl.H>

#include <cstdint>

namespace {

constexpr int kMenuBarHeightAt96 = 24;
constexpr int kBarItemPadding = 16;  // around each title of the bar

Fl_Menu_Item endOfMenu()
{
    return Fl_Menu_Item{nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0};
}

}  // namespace

int menuBarHeight()
{
    return scaledPixels(kMenuBarHeightAt96);
}

WindowMenu::WindowMenu(int x, int y, int w, HWND window)
    : Fl_Group(x, y, w, menuBarHeight()), window_(window)
{
    registerAcceleratorLabel();
    box(FL_UP_BOX);
    left_ = new Fl_Menu_Bar(x, y, w, menuBarHeight());
    right_ = new Fl_Menu_Bar(x + w, y, 0, menuBarHeight());
    for (Fl_Menu_Bar* bar : {left_, right_}) {
        bar->box(FL_FLAT_BOX);
        bar->textfont(kDialogFont);
        bar->textsize(dialogFontSize());
    }
    end();
    resizable(left_);
}

void WindowMenu::chosen(Fl_Widget* bar, void* id)
{
    auto* menu = static_cast<WindowMenu*>(bar->parent());
    countUserAction();
    userMenu(menu->window_, static_cast<UINT>(reinterpret_cast<std::uintptr_t>(id)));
}

void WindowMenu::addItems(const std::vector<MenuItem>& items, std::vector<Fl_Menu_Item>& out)
{
    for (const MenuItem& item : items) {
        if ((item.flags & MF_SEPARATOR) != 0) {
            if (!out.empty()) {
                out.back().flags |= FL_MENU_DIVIDER;
            }
            continue;
        }
        labels_.push_back(fltkLabel(item.text));
        Fl_Menu_Item entry = endOfMenu();
        entry.text = labels_.back().c_str();
        entry.labelfont_ = kDialogFont;
        entry.labelsize_ = dialogFontSize();
        if (labels_.back().find('\t') != std::string::npos) {
            entry.labeltype_ = kAcceleratorLabel;
        }
        if ((item.flags & MF_POPUP) != 0) {
            entry.flags = FL_SUBMENU;
            out.push_back(entry);
            addItems(item.items, out);
            out.push_back(endOfMenu());
        } else {
            entry.callback_ = chosen;
            entry.user_data_ = reinterpret_cast<void*>(static_cast<std::uintptr_t>(item.id));
            out.push_back(entry);
        }
    }
}

void WindowMenu::setMenu(const Menu* menu)
{
    left_->menu(nullptr);
    right_->menu(nullptr);
    leftItems_.clear();
    rightItems_.clear();
    labels_.clear();
    if (menu != nullptr) {
        std::vector<MenuItem> leftPart;
        std::vector<MenuItem> rightPart;
        for (const MenuItem& item : menu->items) {
            ((item.flags & MF_HELP) != 0 || !rightPart.empty() ? rightPart : leftPart).push_back(item);
        }
        addItems(leftPart, leftItems_);
        addItems(rightPart, rightItems_);
    }
    leftItems_.push_back(endOfMenu());
    rightItems_.push_back(endOfMenu());
    left_->menu(leftItems_.data());
    right_->menu(rightItems_.data());
    layoutBars();
}

void WindowMenu::layoutBars()
{
    // The right bar is as wide as its titles.
    int rightWidth = 0;
    for (const Fl_Menu_Item* item = rightItems_.data(); item != nullptr && item->text != nullptr; item = item->next()) {
        int h = 0;
        rightWidth += item->measure(&h, right_) + kBarItemPadding;
    }
    right_->resize(x() + w() - rightWidth, y(), rightWidth, h());
    left_->resize(x(), y(), w() - rightWidth, h());
    redraw();
}
