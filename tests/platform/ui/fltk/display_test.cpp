// The dots per inch a desktop's resource text sets.
#include "platform/ui/fltk/display.h"

#include <gtest/gtest.h>

namespace {

TEST(DisplayMetrics, DpiComesFromTheXftLineOfTheResources) {
    struct Case {
        const char* resources;
        double dpi;
    };
    const Case cases[] = {
        {"Xft.dpi:\t192\n", 192},
        {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144},  // among other lines
        {"Xft.dpi: 96", 96},                                           // the last line without its line end
        {"Xft.dpi:\t120.5\n", 120.5},
        {"*.dpi:\t192\nXcursor.size: 24\n", 0},  // not Xft's
        {"", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(dpiFromResources(c.resources), c.dpi) << (c.resources ? c.resources : "(none)");
    }
}

}  // namespace
