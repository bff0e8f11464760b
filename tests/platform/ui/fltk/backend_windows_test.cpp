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

// A long name keeps its start and, most of all, its end (the file's own name); a character of UTF-8
// is never cut. Here each byte is a pixel wide.
TEST(Labels, ALongNameIsShortenedInItsMiddle) {
    const auto bytes = [](const std::string& text) { return static_cast<int>(text.size()); };
    EXPECT_EQ(shortenedInTheMiddle("cust.dbf", 8, bytes), "cust.dbf");
    EXPECT_EQ(shortenedInTheMiddle("/home/anna/data/2024/customers.dbf", 20, bytes), "/home...ustomers.dbf");
    EXPECT_EQ(shortenedInTheMiddle("abcdef", 2, bytes), "...");  // no room even for the mark
    // "/da" and "\xc3\xbc/kunden.dbf" would cut the ö and ü; the cut goes between whole characters.
    const std::string shortened = shortenedInTheMiddle("/daten/\xc3\xa4\xc3\xb6\xc3\xbc/kunden.dbf", 15, bytes);
    const std::size_t mark = shortened.find("...");
    ASSERT_NE(mark, std::string::npos);
    EXPECT_LE(shortened.size(), 15u);
    EXPECT_LT(static_cast<unsigned char>(shortened[mark - 1]), 0xC0) << shortened;
    EXPECT_NE(static_cast<unsigned char>(shortened[mark + 3]) & 0xC0, 0x80) << shortened;
}

TEST(Labels, ATooltipOfADeepPathIsBrokenAfterItsSlashes) {
    EXPECT_EQ(brokenAfterSlashes("/home/anna/data/2024/customers.dbf", 10), "/home/anna/\ndata/2024/\ncustomers.dbf");
    EXPECT_EQ(brokenAfterSlashes("cust.dbf", 4), "cust.dbf");
}

}  // namespace
