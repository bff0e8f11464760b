// The meter's fill and the labels of the window backend, without a display.
#include "platform/ui/fltk/backend_windows.h"
#include "platform/ui/fltk/drawn_controls.h"

#include <gtest/gtest.h>

namespace {

TEST(MeterFill, ShowsCountOverTotal) {
    EXPECT_EQ(meterFill(0, 10, 100), 0);
    EXPECT_EQ(meterFill(5, 10, 100), 50);
    EXPECT_EQ(meterFill(10, 10, 100), 100);
    EXPECT_EQ(meterFill(15, 10, 100), 100);  // never past the end
    EXPECT_EQ(meterFill(0, 0, 100), 0);
    EXPECT_EQ(meterFill(1, 0, 100), 100);                     // a total of 0 is full once counting starts
    EXPECT_EQ(meterFill(4000000000u, 4000000001u, 100), 99);  // no overflow on large counts
}

TEST(Labels, KeepTextAsItStands) {
    EXPECT_EQ(fltkLabel("&Input File"), "&Input File");
    EXPECT_EQ(fltkLabel("user@host"), "user@@host");
    EXPECT_EQ(fltkLabel("one\r\ntwo"), "one\ntwo");
    EXPECT_EQ(withoutCarriageReturns("a\r\nb\rc"), "a\nb\rc");
}

}  // namespace
