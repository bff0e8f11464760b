// Calendar dates as the driver reads and writes them: the texts of date and date-time fields in the
// system date order, which dates are possible, and Julian day numbers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vmq {

struct CivilDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

// A date of the calendar (platform/calendar/calendar.h): a year from 1 to 9999.
bool possibleDate(const CivilDate& date);
// The date as text in the system date order, "12/31/1993" for month first.
std::string dateText(const CivilDate& date);
// What stands between the numbers of a date's text.
constexpr char kDateSeparator = '/';
// The date of eight digits YYYYMMDD, or of three numbers in the system date order with '/', '-' or
// '.' between them and a four-digit year; false for anything else or an impossible date.
bool parseDateText(std::string_view text, CivilDate& date);
// Julian day numbers (1 January 1970 is 2440588), of a possible date; the date of a day number, all
// zeros for one beyond the years the calendar counts.
std::int64_t julianDayOf(const CivilDate& date);
CivilDate dateOfJulianDay(std::int64_t day);

// A date-time text: the date text, a blank and HH:MM:SS.
std::string dateTimeText(const CivilDate& date, std::uint32_t milliseconds);
// A date with an optional time ("HH:MM" or "HH:MM:SS" after a blank or a 'T'); false for anything
// else.
bool parseDateTimeText(std::string_view text, CivilDate& date, std::uint32_t& milliseconds);

}  // namespace vmq
