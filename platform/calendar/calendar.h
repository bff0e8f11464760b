// The calendar of the dates the programs and the driver read and write: the Gregorian calendar of
// std::chrono, in years of one to four digits, as a table's eight date digits hold them.
#pragma once

#include <chrono>

constexpr int kFirstCalendarYear = 1;
constexpr int kLastCalendarYear = 9999;

// Whether the numbers name a day of the calendar: 29 February only in a leap year, no 31 April.
constexpr bool isPossibleDate(int year, int month, int day) {
    if (year < kFirstCalendarYear || year > kLastCalendarYear || month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    const std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    return date.ok();
}
