#include "platform/ui/fltk/display.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <X11/Xatom.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The letters whose mean width is the dialog font's average character width.
constexpr const char* kAverageSample = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kAverageSampleLength = 52;
constexpr double kBaseDpi = 96.0;
constexpr double kMillimetresPerInch = 25.4;
// The dialog font's size in pixels at 96 dots per inch.
constexpr double kDialogFontPixelsAt96 = 12.0;
// Dots per inch outside this range are taken for a screen that misreports its size.
constexpr double kLowestDpi = 48.0;
constexpr double kHighestDpi = 480.0;
constexpr const char* kDpiResource = "Xft.dpi:";
// A dialog drawn smaller to fit its screen gets no smaller font than this.
constexpr Fl_Fontsize kSmallestFontSize = 6;

double dpi = kBaseDpi;
const char* displayUser = "";

int displayLost(Display*) {
    std::fprintf(stderr, "%s: the connection to the display was lost; the program ends.\n", displayUser);
    // Nothing else may run: every window and the toolkit's own ending would reach for the display
    // that is gone. The outputs are left as a killed program leaves them.
    std::_Exit(kDisplayLostExitCode);
}

int requestRefused(Display*, XErrorEvent*) { return 0; }

bool plausible(double value) { return value >= kLowestDpi && value <= kHighestDpi; }

double screenDpi(Display* display) {
    const int screen = DefaultScreen(display);
    if (const char* resources = XResourceManagerString(display)) {
        const double set = dpiFromResources(resources);
        if (plausible(set)) {
            return set;
        }
    }
    const int millimetres = DisplayHeightMM(display, screen);
    if (millimetres > 0) {
        const double measured = DisplayHeight(display, screen) * kMillimetresPerInch / millimetres;
        if (plausible(measured)) {
            return measured;
        }
    }
    return kBaseDpi;
}

}  // namespace

double dpiFromResources(const char* resources) {
    for (const char* line = resources; line != nullptr && *line != '\0';) {
        if (std::strncmp(line, kDpiResource, std::strlen(kDpiResource)) == 0) {
            return std::strtod(line + std::strlen(kDpiResource), nullptr);
        }
        line = std::strchr(line, '\n');
        if (line != nullptr) {
            ++line;
        }
    }
    return 0.0;
}

bool openDisplay(const char* programName) {
    displayUser = programName;
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') {
        return false;
    }
    Display* display = XOpenDisplay(name);
    if (display == nullptr) {
        return false;
    }
    dpi = screenDpi(display);
    fl_open_display(display);
    XSetIOErrorHandler(displayLost);
    XSetErrorHandler(requestRefused);
    return true;
}

double displayScale() { return dpi / kBaseDpi; }

int scaledPixels(int pixelsAt96) { return static_cast<int>(std::lround(pixelsAt96 * displayScale())); }

Fl_Fontsize dialogFontSize() { return static_cast<Fl_Fontsize>(std::lround(kDialogFontPixelsAt96 * displayScale())); }

Fl_Fontsize dialogFontSizeFor(double baseY) {
    static const double fullHeight = measureDisplay().charHeight;
    const Fl_Fontsize full = dialogFontSize();
    if (baseY <= 0 || fullHeight <= 0 || baseY >= fullHeight)
        return full;
    return std::max<Fl_Fontsize>(kSmallestFontSize, static_cast<Fl_Fontsize>(std::lround(full * baseY / fullHeight)));
}

DisplaySizes measureDisplay() {
    fl_font(kDialogFont, dialogFontSize());
    return DisplaySizes{Fl::w(), Fl::h(), fl_width(kAverageSample) / kAverageSampleLength,
                        static_cast<double>(fl_height())};
}

// ---- owned windows ----

namespace {

constexpr std::chrono::seconds kViewableWait{2};
constexpr double kViewablePoll = 0.01;  // seconds

// The window manager announces itself by a window named in this property of the root window.
bool windowManagerRuns() {
    const Atom check = XInternAtom(fl_display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &after, &data);
    const bool runs = status == Success && type == XA_WINDOW && count == 1;
    if (data != nullptr) {
        XFree(data);
    }
    return runs;
}

// The focus can go only to a window the server shows. The wait is bounded, and ends when the window
// is closed meanwhile (a key may close a box as it comes up).
bool waitUntilViewable(Fl_Window& window) {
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

void keepAbove(Fl_Window& window, Fl_Window* owner) {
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

void raiseWindow(Fl_Window& window) {
    if (window.shown()) {
        XRaiseWindow(fl_display, fl_xid(&window));
        XFlush(fl_display);
    }
}

void giveKeyboard(Fl_Window& window) {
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
