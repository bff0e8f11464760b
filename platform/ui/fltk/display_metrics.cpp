#include "platform/ui/fltk/display_metrics.h"

#include "platform/ui/fltk/drawn_controls.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <cmath>
#include <cstdlib>

namespace {
// The letters whose mean width is the dialog font's character width.
constexpr const char* kAverageSample = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kAverageSampleLength = 52;
}  // namespace

bool openDisplay()
{
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') {
        return false;
    }
    Display* display = XOpenDisplay(name);
    if (display == nullptr) {
        return false;
    }
    fl_open_display(display);
    return true;
}

DisplaySizes measureDisplay()
{
    fl_font(kDialogFont, kDialogFontSize);
    return DisplaySizes{Fl::w(), Fl::h(),
                        static_cast<int>(std::lround(fl_width(kAverageSample) / kAverageSampleLength)), fl_height()};
}
