#include "platform/ui/fltk/display_metrics.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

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

double dpi = kBaseDpi;
const char* displayUser = "";

int displayLost(Display*)
{
    std::fprintf(stderr, "%s: the connection to the display was lost; the program ends.\n", displayUser);
    // Nothing else may run: every window and the toolkit's own ending would reach for the display
    // that is gone. The outputs are left as a killed program leaves them.
    std::_Exit(kDisplayLostExitCode);
}

int requestRefused(Display*, XErrorEvent*)
{
    return 0;
}

bool plausible(double value)
{
    return value >= kLowestDpi && value <= kHighestDpi;
}

double screenDpi(Display* display)
{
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

double dpiFromResources(const char* resources)
{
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

bool openDisplay(const char* programName)
{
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

double displayDpi()
{
    return dpi;
}

double displayScale()
{
    return dpi / kBaseDpi;
}

int scaledPixels(int pixelsAt96)
{
    return static_cast<int>(std::lround(pixelsAt96 * displayScale()));
}

Fl_Fontsize dialogFontSize()
{
    return static_cast<Fl_Fontsize>(std::lround(kDialogFontPixelsAt96 * displayScale()));
}

DisplaySizes measureDisplay()
{
    fl_font(kDialogFont, dialogFontSize());
    return DisplaySizes{Fl::w(), Fl::h(), fl_width(kAverageSample) / kAverageSampleLength,
                        static_cast<double>(fl_height())};
}
