// The driver's dates over the one calendar: which dates are possible, and Julian day numbers both
// ways, to the calendar's ends and beyond them.
#include "plugins/vmq/date_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using vmq::CivilDate;

TEST(VmqDates, JulianDaysFollowTheCalendar) {
    struct Case {
        CivilDate date;
        std::int64_t julian;
    } cases[] = {{{1, 1, 1}, 1721426}, {{1970, 1, 1}, 2440588}, {{2000, 2, 29}, 2451604}, {{9999, 12, 31}, 5373484}};
    for (const Case& c : cases) {
        EXPECT_TRUE(vmq::possibleDate(c.date)) << c.julian;
        EXPECT_EQ(vmq::julianDayOf(c.date), c.julian);
        const CivilDate back = vmq::dateOfJulianDay(c.julian);
        EXPECT_EQ(back.year * 10000 + back.month * 100 + back.day,
                  c.date.year * 10000 + c.date.month * 100 + c.date.day);
    }
    // The day before the first year is no possible date, nor is a number of a damaged field.
    EXPECT_FALSE(vmq::possibleDate(vmq::dateOfJulianDay(1721425)));
    for (const std::int64_t damaged : {std::numeric_limits<std::int64_t>::max(), std::int64_t{-5000000000}})
        EXPECT_EQ(vmq::dateOfJulianDay(damaged).year, 0) << damaged;
    for (const CivilDate& impossible : {CivilDate{1900, 2, 29}, CivilDate{2023, 4, 31}, CivilDate{10000, 1, 1}})
        EXPECT_FALSE(vmq::possibleDate(impossible)) << impossible.year;
}

}  // namespace
