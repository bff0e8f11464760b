#include "platform/ui/fltk/top_window.h"

#include "platform/ui/fltk/control_widgets.h"
#include "platform/ui/fltk/display.h"
#include "platform/ui/fltk/drawn_controls.h"
#include "platform/ui/user_actions.h"

#include <FL/Fl.H>
#include <FL/Fl_Input.H>
#include <FL/fl_ask.H>

#include <algorithm>
#include <cstdint>

namespace {

constexpr int kMinimumWidth = 40;
constexpr int kMinimumHeight = 20;

struct ClientArea {
    int x, y, w, h;
};

ClientArea clientArea(const Window& window) {
    int x = 0;
    int y = 0;
    clientOrigin(window, &x, &y);
    const int frame = x - window.rect.left;
    return ClientArea{x, y, std::max(window.rect.right - frame - x, kMinimumWidth),
                      std::max(window.rect.bottom - frame - y, kMinimumHeight)};
}

// The virtual key of an FLTK key the programs react to, or 0.
WPARAM virtualKey(int key) {
    switch (key) {
    case FL_Enter:
    case FL_KP_Enter: return VK_RETURN;
    case FL_Escape: return VK_ESCAPE;
    case FL_Tab: return VK_TAB;
    case FL_F + 1: return VK_F1;
    default: return 0;
    }
}

std::map<HWND, TopWindow*>& topWindows() {
    static std::map<HWND, TopWindow*> windows;
    return windows;
}

}  // namespace

TopWindow* TopWindow::find(HWND window) {
    const auto found = topWindows().find(window);
    return found == topWindows().end() ? nullptr : found->second;
}

std::vector<TopWindow*> TopWindow::all() {
    std::vector<TopWindow*> windows;
    for (const auto& [handle, top] : topWindows()) {
        windows.push_back(top);
    }
    return windows;
}

TopWindow::~TopWindow() { release(); }

void TopWindow::release() {
    const auto found = topWindows().find(handle_);
    if (found != topWindows().end() && found->second == this) {
        topWindows().erase(found);
    }
}

TopWindow::TopWindow(const Window& window)
    : Fl_Double_Window(0, 0, kMinimumWidth, kMinimumHeight),
      handle_(window.handle),
      isDialog_(window.kind == ClassKind::Dialog) {
    end();
    topWindows()[handle_] = this;
    callback(closeChosen);
    place(window);
    syncMenu(window);
    copy_label(window.text.c_str());
    if ((window.style & WS_CAPTION) != WS_CAPTION) {
        border(0);
    }
}

void TopWindow::place(const Window& window) {
    const ClientArea area = clientArea(window);
    size(area.w, area.h + menuHeight());
    if (shown()) {
        placeClientAt(*this, area.x, area.y);
    } else {
        position(area.x, area.y);
    }
}

int TopWindow::menuHeight() const { return menu_ != nullptr ? menuBarHeight() : 0; }

void TopWindow::placeControl(Fl_Widget& widget, const Window& control) {
    const Window* self = findWindow(handle_);
    if (self == nullptr) {
        return;
    }
    const ClientArea area = clientArea(*self);
    widget.resize(control.rect.left - area.x, control.rect.top - area.y + menuHeight(),
                  std::max(control.rect.right - control.rect.left, 1),
                  std::max(control.rect.bottom - control.rect.top, 1));
}

void TopWindow::addControl(const Window& control) {
    begin();
    Fl_Widget* widget = makeControlWidget(control, 0, 0);
    end();
    placeControl(*widget, control);
    controls_[control.handle] = widget;
}

void TopWindow::removeControl(HWND control) {
    const auto found = controls_.find(control);
    if (found == controls_.end()) {
        return;
    }
    remove(found->second);
    Fl::delete_widget(found->second);
    controls_.erase(found);
    redraw();
}

void TopWindow::syncMenu(const Window& window) {
    const Menu* menu = window.menu != 0 ? findMenu(window.menu) : nullptr;
    if (menu == nullptr && menu_ == nullptr) {
        return;
    }
    const int before = menuHeight();
    if (menu_ == nullptr) {
        begin();
        menu_ = new WindowMenu(0, 0, w(), handle_);
        end();
    }
    menu_->setMenu(menu);
    if (menu == nullptr) {
        remove(menu_);
        Fl::delete_widget(menu_);
        menu_ = nullptr;
    }
    if (menuHeight() != before) {
        place(window);
        for (const auto& [control, widget] : controls_) {
            if (const Window* c = findWindow(control)) {
                placeControl(*widget, *c);
            }
        }
    }
}

void TopWindow::sync(HWND window, Change what) {
    const Window* w = findWindow(window);
    if (w == nullptr) {
        return;
    }
    if (window != handle_) {
        const auto found = controls_.find(window);
        if (found == controls_.end()) {
            return;
        }
        if (what == Change::Position) {
            placeControl(*found->second, *w);
            redraw();
        } else if (what == Change::Focus) {
            if (GetFocus() == window) {
                found->second->take_focus();
            }
        } else {
            syncControlWidget(*found->second, *w, what);
        }
        return;
    }
    switch (what) {
    case Change::Text: copy_label(w->text.c_str()); break;
    case Change::Position:
        place(*w);
        if (menu_ != nullptr) {
            menu_->resize(0, 0, this->w(), menuBarHeight());
        }
        for (const auto& [control, widget] : controls_) {
            if (const Window* c = findWindow(control)) {
                placeControl(*widget, *c);
            }
        }
        break;
    case Change::Menu: syncMenu(*w); break;
    case Change::Enabled:
        // A disabled window looks as before; it only refuses the user's input (handle).
        break;
    case Change::Visibility:
        if (w->visible && !shown()) {
            show();
            restoreFocus();
        } else if (!w->visible && shown()) {
            hide();
        }
        break;
    default: break;
    }
    redraw();
}

void TopWindow::settle() {
    if (const Window* self = findWindow(handle_)) {
        const ClientArea area = clientArea(*self);
        settleAt(*this, area.x, area.y);
    }
}

void TopWindow::restoreFocus() {
    // The focus the core gave a control before the window showed could not reach its widget then.
    const HWND focus = GetFocus();
    const auto found = controls_.find(focus);
    if (found == controls_.end()) {
        return;
    }
    found->second->take_focus();
    if (const Window* control = findWindow(focus)) {
        syncControlWidget(*found->second, *control, Change::Selection);
    }
}

int TopWindow::refuseInput(int event) {
    switch (event) {
    case FL_PUSH: {
        // As on the programs' platform: a beep, and the window that takes the input comes forward.
        fl_beep();
        if (const HWND input = userInputWindow()) {
            if (TopWindow* top = TopWindow::find(input)) {
                raiseWindow(*top);
                giveKeyboard(*top);
            }
        }
        return 1;
    }
    case FL_RELEASE:
    case FL_DRAG:
    case FL_MOUSEWHEEL:
    case FL_DND_ENTER:
    case FL_DND_DRAG:
    case FL_DND_RELEASE:
    case FL_PASTE: return 1;
    case FL_KEYBOARD:
    case FL_KEYUP:
    case FL_SHORTCUT: return 0;  // not taken here, so that the window that takes the input may have it
    default: return Fl_Double_Window::handle(event);
    }
}

int TopWindow::handle(int event) {
    if (!takesUserInput(handle_)) {
        return refuseInput(event);
    }
    if (event == FL_SHORTCUT && isDialog_ && Fl::event_length() == 1 &&
        (Fl::event_state(FL_ALT) != 0 || dynamic_cast<Fl_Input*>(Fl::focus()) == nullptr)) {
        // A static text's mnemonic; a button's is the button's own shortcut.
        countUserAction();
        if (userMnemonic(handle_, Fl::event_text()[0])) {
            return 1;
        }
    }
    if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
        const WPARAM key = virtualKey(Fl::event_key());
        // A dialog takes its keyboard from the core; a frame window the help key. Escape never
        // closes a window by itself.
        if (key == VK_F1 || (isDialog_ && key != 0)) {
            countUserAction();
            userKey(handle_, key, Fl::event_state(FL_SHIFT) != 0);
            return 1;
        }
        if (key == VK_ESCAPE) {
            return 1;
        }
    }
    return Fl_Double_Window::handle(event);
}

void TopWindow::closeChosen(Fl_Widget* widget, void*) {
    // The window manager's close: the system menu's Close, which a window that takes no input
    // (behind a modal dialog) does not offer. FLTK also closes a window this way for an Escape no
    // window took.
    auto* top = static_cast<TopWindow*>(widget);
    if (!takesUserInput(top->handle_)) {
        fl_beep();
        return;
    }
    countUserAction();
    userClose(top->handle_);
}

// ---- the menu bar ----

namespace {

constexpr int kMenuBarHeightAt96 = 24;
constexpr int kBarItemPadding = 16;  // around each title of the bar

Fl_Menu_Item endOfMenu() { return Fl_Menu_Item{nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0}; }

}  // namespace

int menuBarHeight() { return scaledPixels(kMenuBarHeightAt96); }

WindowMenu::WindowMenu(int x, int y, int w, HWND window) : Fl_Group(x, y, w, menuBarHeight()), window_(window) {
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

void WindowMenu::chosen(Fl_Widget* bar, void* id) {
    auto* menu = static_cast<WindowMenu*>(bar->parent());
    countUserAction();
    userMenu(menu->window_, static_cast<UINT>(reinterpret_cast<std::uintptr_t>(id)));
}

void WindowMenu::addItems(const std::vector<MenuItem>& items, std::vector<Fl_Menu_Item>& out) {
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

void WindowMenu::setMenu(const Menu* menu) {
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

void WindowMenu::layoutBars() {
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

// ---- the count of user actions ----

namespace {
unsigned reported = 0;
}

void countUserAction() { ++reported; }

unsigned userActionCount() { return reported; }
