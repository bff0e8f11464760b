// The system date order's rule, which the programs and the driver share: the setting's number, and
// without one the order the locale's date format names first.
#include "platform/profile/date_order.h"

#include <gtest/gtest.h>

#include <langinfo.h>

namespace {

TEST(DateOrderOf, ASettingGivesItsOrderAndAnEmptyOneTheLocales) {
    struct Case {
        const char* setting;
        int order;
    } cases[] = {{"0", kMonthFirstOrder},  {"1", kDayFirstOrder},   {"2", kYearFirstOrder}, {"7", kMonthFirstOrder},
                 {"-1", kMonthFirstOrder}, {"2x", kYearFirstOrder}, {"x", kMonthFirstOrder}};
    for (const Case& c : cases)
        EXPECT_EQ(systemDateOrderOf(c.setting), c.order) << c.setting;
    EXPECT_EQ(systemDateOrderOf(""), dateOrderOfFormat(nl_langinfo(D_FMT)));
    EXPECT_EQ(systemDateOrderOf(nullptr), dateOrderOfFormat(nl_langinfo(D_FMT)));
}

// The formats locales give, with flags and modifiers, and ones that name no order or end in "%".
TEST(DateOrderOf, AFormatGivesWhatItNamesFirst) {
    struct Case {
        const char* format;
        int order;
    } cases[] = {
        {"%m/%d/%y", kMonthFirstOrder}, {"%d.%m.%Y", kDayFirstOrder},   {"%e/%m/%Y", kDayFirstOrder},
        {"%Y-%m-%d", kYearFirstOrder},  {"%F", kYearFirstOrder},        {"%D", kMonthFirstOrder},
        {"%b %d %Y", kMonthFirstOrder}, {"%-d/%-m/%Y", kDayFirstOrder}, {"%Ey/%m/%d", kYearFirstOrder},
        {"%%d %Y", kYearFirstOrder},    {"", kMonthFirstOrder},         {"date %", kMonthFirstOrder},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dateOrderOfFormat(c.format), c.order) << c.format;
}

}  // namespace
