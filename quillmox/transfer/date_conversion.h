// Dates bound for date fields: the order in which day, month and year stand in the input, the
// century of two-digit years, the Date Format dialog that chooses them, and the rewriting of a date
// text into the stored form YYYYMMDD.
#pragma once

#include "platform/profile/date_order.h"
#include "platform/win/win_types.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

enum DateOrder : std::int16_t {
    kMonthDayYear = kMonthFirstOrder,
    kDayMonthYear = kDayFirstOrder,
    kYearMonthDay = kYearFirstOrder,
};

constexpr const char* kDateFormatTemplate = "DATEDLG";
constexpr int kSystemFormatButton = 301;
constexpr int kMonthDayYearButton = 302;
constexpr int kDayMonthYearButton = 303;
constexpr int kYearMonthDayButton = 304;
constexpr int kCenturyBox = 309;
constexpr int kCenturyBoxDigits = 2;
constexpr std::int16_t kInitialCentury = 19;
constexpr int kConvertedDateSize = 9;  // the eight digits and the terminator

// The order and century in effect, kept for the whole run of the program.
DateOrder dateOrder();
std::int16_t defaultCentury();

// The system's date order, as the driver reads it too (platform/profile/date_order.h): iDate of
// [intl] in WIN.INI (1 and 2 as they are, any other value 0); without that key, or with an empty one,
// the order of the locale's date format.
DateOrder systemDateOrder();

// Rewrites the date text in place as YYYYMMDD, or as the empty text when it is no possible date
// (no three numbers, a month outside 1 to 12, a day its month does not have, a year below 1).
// A text whose first number has four digits (1993-12-31, 1993/12/31) or eight (19931231) is read
// as year, month, day; any other in the given order, the order in effect when none is given.
// A year below 100 takes the default century. text holds at least kConvertedDateSize bytes.
void convertDate(char* text, DateOrder order);
void convertDate(char* text);
// The date as a table gives its dates, written in the stored form at once: ten characters, the
// two-digit month and day and the four-digit year in the order ("12/31/1993") or year first
// whatever the order ("1993-12-31"), one character that is no digit between the numbers, a
// possible date of a year from 100 on. Its eight digits into out, as convertDate would write them;
// false for any other text, which convertDate reads.
constexpr std::size_t kStoredDateDigits = 8;
bool storedDateOf(std::string_view text, DateOrder order, char* out);

BOOL DateFormatDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
