#include "platform/ui/fltk/window_stacking.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <X11/Xatom.h>

#include <chrono>

namespace {

constexpr std::chrono::seconds kViewableWait{2};
constexpr double kViewablePoll = 0.01;  // seconds

// The window manager announces itself by a window named in this property of the root window.
bool windowManagerRuns()
{
    const Atom check = XInternAtom(fl_display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), check, 0, 1, False,
                                          XA_WINDOW, &type, &format, &count, &after, &data);
    const bool runs = status == Success && type == XA_WINDOW && count == 1;
    if (data != nullptr) {
        XFree(data);
    }
    return runs;
}

// The focus can go only to a window the server shows. The wait is bounded, and ends when the window
// is closed meanwhile (a key may close a box as it comes up).
bool waitUntilViewable(Fl_Window& window)
{
    const auto deadline = std::chrono::steady_clock::now() + kViewableWait;
    while (window.shown()) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(fl_display, fl_xid(&window), &attributes) != 0 && attributes.map_state == IsViewable) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        Fl::wait(kViewablePoll);
    }
    return false;
}

}  // namespace

void keepAbove(Fl_Window& window, Fl_Window* owner)
{
    if (!window.shown()) {
        return;
    }
    const ::Window self = fl_xid(&window);
    if (owner != nullptr && owner->shown()) {
        XSetTransientForHint(fl_display, self, fl_xid(owner));
    } else {
        XDeleteProperty(fl_display, self, XA_WM_TRANSIENT_FOR);
    }
    raiseWindow(window);
}

void raiseWindow(Fl_Window& window)
{
    if (window.shown()) {
        XRaiseWindow(fl_display, fl_xid(&window));
        XFlush(fl_display);
    }
}

void giveKeyboard(Fl_Window& window)
{
    if (!window.shown()) {
        return;
    }
    const ::Window self = fl_xid(&window);
    if (windowManagerRuns()) {
        // Asked of the window manager, which may also raise it (source 1: an application's request).
        XEvent request{};
        request.xclient.type = ClientMessage;
        request.xclient.window = self;
        request.xclient.message_type = XInternAtom(fl_display, "_NET_ACTIVE_WINDOW", False);
        request.xclient.format = 32;
        request.xclient.data.l[0] = 1;
        request.xclient.data.l[1] = CurrentTime;
        XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &request);
    } else if (waitUntilViewable(window)) {
        XSetInputFocus(fl_display, fl_xid(&window), RevertToParent, CurrentTime);
    }
    XFlush(fl_display);
}
