// Message box buttons, Escape answers and the meter's fill, without a display.
#include "platform/ui/fltk/backend_windows.h"
#include "platform/ui/fltk/drawn_controls.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageBoxButtons, FollowTheTypeBits) {
    struct Case {
        UINT style;
        std::vector<int> buttons;
        int escape;
    };
    const Case cases[] = {
        {MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL, {IDOK}, IDOK},
        {MB_OKCANCEL, {IDOK, IDCANCEL}, IDCANCEL},
        {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, 0},
        {MB_YESNOCANCEL | MB_ICONQUESTION, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
        {MB_YESNO, {IDYES, IDNO}, IDNO},
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDCANCEL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(messageButtons(c.style), c.buttons) << std::hex << c.style;
        EXPECT_EQ(escapeResult(c.style), c.escape) << std::hex << c.style;
    }
}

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
