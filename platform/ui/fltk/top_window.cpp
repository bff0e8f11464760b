#include "platform/ui/fltk/top_window.h"

#include "platform/ui/fltk/action_count.h"
#include "platform/ui/fltk/control_widgets.h"
#include "platform/ui/fltk/labels.h"
#include "platform/ui/fltk/window_menu.h"
#include "platform/ui/user_actions.h"

#include <FL/Fl.H>

#include <algorithm>

namespace {

constexpr int kMinimumWidth = 40;
constexpr int kMinimumHeight = 20;

struct ClientArea {
    int x, y, w, h;
};

ClientArea clientArea(const Window& window)
{
    int x = 0;
    int y = 0;
    clientOrigin(window, &x, &y);
    const int frame = x - window.rect.left;
    return ClientArea{x, y, std::max(window.rect.right - frame - x, kMinimumWidth),
                      std::max(window.rect.bottom - frame - y, kMinimumHeight)};
}

// The virtual key of an FLTK key the programs react to, or 0.
WPARAM virtualKey(int key)
{
    switch (key) {
    case FL_Enter:
    case FL_KP_Enter:
        return VK_RETURN;
    case FL_Escape:
        return VK_ESCAPE;
    case FL_Tab:
        return VK_TAB;
    case FL_F + 1:
        return VK_F1;
    default:
        return 0;
    }
}

}  // namespace

TopWindow::TopWindow(const Window& window)
    : Fl_Double_Window(0, 0, kMinimumWidth, kMinimumHeight), handle_(window.handle),
      isDialog_(window.kind == ClassKind::Dialog)
{
    end();
    callback(closeChosen);
    place(window);
    syncMenu(window);
    copy_label(window.text.c_str());
    if ((window.style & WS_CAPTION) != WS_CAPTION) {
        border(0);
    }
}

void TopWindow::place(const Window& window)
{
    const ClientArea area = clientArea(window);
    resize(area.x, area.y, area.w, area.h + menuHeight());
}

int TopWindow::menuHeight() const
{
    return menu_ != nullptr ? kMenuBarHeight : 0;
}

void TopWindow::placeControl(Fl_Widget& widget, const Window& control)
{
    const Window* self = findWindow(handle_);
    if (self == nullptr) {
        return;
    }
    const ClientArea area = clientArea(*self);
    widget.resize(control.rect.left - area.x, control.rect.top - area.y + menuHeight(),
                  std::max(control.rect.right - control.rect.left, 1),
                  std::max(control.rect.bottom - control.rect.top, 1));
}

void TopWindow::addControl(const Window& control)
{
    begin();
    Fl_Widget* widget = makeControlWidget(control, 0, 0);
    end();
    placeControl(*widget, control);
    controls_[control.handle] = widget;
}

void TopWindow::removeControl(HWND control)
{
    const auto found = controls_.find(control);
    if (found == controls_.end()) {
        return;
    }
    remove(found->second);
    Fl::delete_widget(found->second);
    controls_.erase(found);
    redraw();
}

void TopWindow::syncMenu(const Window& window)
{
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

void TopWindow::sync(HWND window, Change what)
{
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
            found->second->take_focus();
        } else {
            syncControlWidget(*found->second, *w, what);
        }
        return;
    }
    switch (what) {
    case Change::Text:
        copy_label(w->text.c_str());
        break;
    case Change::Position:
        place(*w);
        if (menu_ != nullptr) {
            menu_->resize(0, 0, this->w(), kMenuBarHeight);
        }
        for (const auto& [control, widget] : controls_) {
            if (const Window* c = findWindow(control)) {
                placeControl(*widget, *c);
            }
        }
        break;
    case Change::Menu:
        syncMenu(*w);
        break;
    case Change::Enabled:
        if (w->enabled) {
            activate();
        } else {
            deactivate();
        }
        break;
    case Change::Visibility:
        if (w->visible && !shown()) {
            show();
        } else if (!w->visible && shown()) {
            hide();
        }
        break;
    default:
        break;
    }
    redraw();
}

void TopWindow::setModal()
{
    const bool wasShown = shown();
    if (wasShown) {
        hide();
    }
    set_modal();
    if (wasShown) {
        show();
    }
}

int TopWindow::handle(int event)
{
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

void TopWindow::closeChosen(Fl_Widget* widget, void*)
{
    // The window manager's close: the system menu's Close.
    countUserAction();
    userClose(static_cast<TopWindow*>(widget)->handle_);
}
