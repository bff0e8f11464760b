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
#include <vector>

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
constexpr std::chrono::milliseconds kFrameWait{500};
// How long a window manager is given to move a window, and how often its place is mended.
constexpr std::chrono::milliseconds kPlaceWait{300};
constexpr int kPlaceAttempts = 3;
constexpr double kViewablePoll = 0.01;  // seconds

// The 32-bit items of a window's property of a type, at most count of them; none when it has no such
// property.
std::vector<long> propertyItems(::Window window, const char* name, Atom type, long count) {
    Atom found = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(fl_display, window, XInternAtom(fl_display, name, False), 0, count, False, type, &found,
                           &format, &items, &after, &data) == Success &&
        found == type && format == 32 && data != nullptr) {
        const auto* words = reinterpret_cast<const long*>(data);
        values.assign(words, words + items);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return values;
}

// The window manager announces itself by a window named in this property of the root window.
bool windowManagerRuns() {
    return propertyItems(RootWindow(fl_display, fl_screen), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1).size() == 1;
}

// The frame the window manager announced for the window (_NET_FRAME_EXTENTS), if it has.
bool readFrameExtents(Fl_Window& window, FrameExtents& extents) {
    const std::vector<long> sides = propertyItems(fl_xid(&window), "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
    if (sides.size() != 4)
        return false;
    extents = FrameExtents{static_cast<int>(sides[0]), static_cast<int>(sides[1]), static_cast<int>(sides[2]),
                           static_cast<int>(sides[3])};
    return true;
}

// Where the window's client area stands on the screen.
bool clientPlace(Fl_Window& window, int& x, int& y) {
    ::Window child = 0;
    return XTranslateCoordinates(fl_display, fl_xid(&window), RootWindow(fl_display, fl_screen), 0, 0, &x, &y,
                                 &child) != 0;
}

// Whether the window manager has taken the window in: framed it (a window of its own around it) and
// set its state (WM_STATE), which it does once it has placed it.
bool framed(Fl_Window& window) {
    if (propertyItems(fl_xid(&window), "WM_STATE", XInternAtom(fl_display, "WM_STATE", False), 2).empty()) {
        return false;
    }
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned int childCount = 0;
    if (!XQueryTree(fl_display, fl_xid(&window), &root, &parent, &children, &childCount)) {
        return false;
    }
    if (children != nullptr) {
        XFree(children);
    }
    return parent != root;
}

// Waits a moment (bounded) until the window manager has framed the window and placed the frame.
bool waitUntilFramed(Fl_Window& window) {
    const auto deadline = std::chrono::steady_clock::now() + kFrameWait;
    while (window.shown() && !framed(window)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        Fl::wait(kViewablePoll);
    }
    XSync(fl_display, False);
    Fl::check();
    return window.shown();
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

bool frameExtents(Fl_Window& window, FrameExtents& extents) {
    if (!window.shown() || !windowManagerRuns()) {
        return false;
    }
    // A window manager tells the frame soon after it put one around the window: a moment is waited
    // for it the first time.
    const auto deadline = std::chrono::steady_clock::now() + kFrameWait;
    while (!readFrameExtents(window, extents)) {
        if (std::chrono::steady_clock::now() >= deadline || !window.shown()) {
            return false;
        }
        Fl::wait(kViewablePoll);
    }
    return true;
}

void placeClientAt(Fl_Window& window, int x, int y) {
    if (!window.shown() || !windowManagerRuns()) {
        window.position(x, y);
        return;
    }
    // Window managers differ in what a place asked for means: the frame's, or the window's own.
    // The place asked for is mended by what the last one gave, a few times at most.
    int atX = 0;
    int atY = 0;
    if (!clientPlace(window, atX, atY)) {
        return;
    }
    int askX = x;
    int askY = y;
    for (int attempt = 0; attempt < kPlaceAttempts && (atX != x || atY != y); ++attempt) {
        window.position(askX, askY);
        const int wasX = atX;
        const int wasY = atY;
        const auto deadline = std::chrono::steady_clock::now() + kPlaceWait;
        do {
            XSync(fl_display, False);
            Fl::wait(kViewablePoll);
            if (!clientPlace(window, atX, atY)) {
                return;
            }
        } while (atX == wasX && atY == wasY && std::chrono::steady_clock::now() < deadline);
        askX += x - atX;
        askY += y - atY;
    }
}

void settleAt(Fl_Window& window, int x, int y) {
    FrameExtents extents;
    if (frameExtents(window, extents) && waitUntilFramed(window)) {
        placeClientAt(window, x, y);
    }
}
