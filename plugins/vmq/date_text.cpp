#include "plugins/vmq/date_text.h"

#include "platform/calendar/calendar.h"
#include "plugins/vmq/date_order.h"
#include "plugins/vmq/vmq_format.h"

#include <cctype>
#include <chrono>
#include <cstdio>

namespace vmq {
namespace {

// Digits at the front of text, taken off it; -1 when there are none or more than width.
int takeNumber(std::string_view& text, std::size_t width) {
    std::size_t length = 0;
    while (length < text.size() && std::isdigit(static_cast<unsigned char>(text[length])))
        ++length;
    if (length == 0 || length > width)
        return -1;
    int value = 0;
    for (std::size_t i = 0; i < length; ++i)
        value = value * 10 + (text[i] - '0');
    text.remove_prefix(length);
    return value;
}

bool takeSeparator(std::string_view& text, const char* separators) {
    if (text.empty())
        return false;
    for (const char* s = separators; *s != 0; ++s) {
        if (text[0] == *s) {
            text.remove_prefix(1);
            return true;
        }
    }
    return false;
}

}  // namespace

bool possibleDate(const CivilDate& date) { return isPossibleDate(date.year, date.month, date.day); }

namespace {

// Writes value as width digits at out; false when it does not fit them.
bool putDigits(char* out, int value, int width) {
    if (value < 0)
        return false;
    for (int i = width - 1; i >= 0; --i, value /= 10)
        out[i] = static_cast<char>('0' + value % 10);
    return value == 0;
}

}  // namespace

std::string dateText(const CivilDate& date) {
    // Digit by digit, as a run converts one for every date it reads; the formatted form below for a
    // number too wide for its place.
    const DateOrder order = systemDateOrder();
    const bool yearFirst = order == DateOrder::YearMonthDay;
    const int first = yearFirst ? date.year : order == DateOrder::MonthDayYear ? date.month : date.day;
    const int second = yearFirst ? date.month : order == DateOrder::MonthDayYear ? date.day : date.month;
    const int third = yearFirst ? date.day : date.year;
    char text[16] = {};
    const int firstWidth = yearFirst ? 4 : 2;
    if (putDigits(text, first, firstWidth) && putDigits(text + firstWidth + 1, second, 2) &&
        putDigits(text + firstWidth + 4, third, yearFirst ? 2 : 4)) {
        text[firstWidth] = kDateSeparator;
        text[firstWidth + 3] = kDateSeparator;
        return std::string(text, 10);
    }
    switch (order) {
    case DateOrder::MonthDayYear:
        std::snprintf(text, sizeof text, "%02d/%02d/%04d", date.month, date.day, date.year);
        break;
    case DateOrder::DayMonthYear:
        std::snprintf(text, sizeof text, "%02d/%02d/%04d", date.day, date.month, date.year);
        break;
    case DateOrder::YearMonthDay:
        std::snprintf(text, sizeof text, "%04d/%02d/%02d", date.year, date.month, date.day);
        break;
    }
    return text;
}

bool parseDateText(std::string_view text, CivilDate& date) {
    if (text.size() == kDateWidth) {
        std::string_view digits = text;
        std::string_view year = digits.substr(0, 4), month = digits.substr(4, 2), day = digits.substr(6, 2);
        int y = takeNumber(year, 4), m = takeNumber(month, 2), d = takeNumber(day, 2);
        if (y >= 0 && m >= 0 && d >= 0 && year.empty() && month.empty() && day.empty()) {
            date = {y, m, d};
            return possibleDate(date);
        }
    }
    int parts[3];
    const DateOrder order = systemDateOrder();
    for (int i = 0; i < 3; ++i) {
        const bool yearPart = (order == DateOrder::YearMonthDay) ? i == 0 : i == 2;
        if (i > 0 && !takeSeparator(text, "/-."))
            return false;
        const std::size_t before = text.size();
        parts[i] = takeNumber(text, yearPart ? 4 : 2);
        if (parts[i] < 0 || (yearPart && before - text.size() != 4))
            return false;
    }
    if (!text.empty())
        return false;
    switch (order) {
    case DateOrder::MonthDayYear: date = {parts[2], parts[0], parts[1]}; break;
    case DateOrder::DayMonthYear: date = {parts[2], parts[1], parts[0]}; break;
    case DateOrder::YearMonthDay: date = {parts[0], parts[1], parts[2]}; break;
    }
    return possibleDate(date);
}

// Counted in the days of std::chrono's calendar from the Julian day of 1 January 1970.
std::int64_t julianDayOf(const CivilDate& date) {
    const std::chrono::sys_days day{std::chrono::year{date.year} / date.month / date.day};
    return day.time_since_epoch().count() + kJulianDayOfUnixEpoch;
}

CivilDate dateOfJulianDay(std::int64_t julian) {
    using namespace std::chrono;
    // A day number beyond the years the calendar counts (a damaged field) names no date.
    constexpr std::int64_t kFirst = sys_days{year::min() / January / 1}.time_since_epoch().count();
    constexpr std::int64_t kLast = sys_days{year::max() / December / 31}.time_since_epoch().count();
    const std::int64_t sinceEpoch = julian - kJulianDayOfUnixEpoch;
    if (sinceEpoch < kFirst || sinceEpoch > kLast)
        return {};
    const year_month_day date{sys_days{days{sinceEpoch}}};
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day()))};
}

std::string dateTimeText(const CivilDate& date, std::uint32_t milliseconds) {
    const std::uint32_t seconds = milliseconds / 1000;
    char time[16];
    std::snprintf(time, sizeof time, " %02u:%02u:%02u", seconds / 3600 % 100, seconds / 60 % 60, seconds % 60);
    return dateText(date) + time;
}

bool parseDateTimeText(std::string_view text, CivilDate& date, std::uint32_t& milliseconds) {
    const std::size_t split = text.find_first_of(" T");
    milliseconds = 0;
    if (!parseDateText(text.substr(0, split), date))
        return false;
    if (split == std::string_view::npos)
        return true;
    std::string_view time = text.substr(split + 1);
    while (!time.empty() && time[0] == ' ')
        time.remove_prefix(1);
    const int hours = takeNumber(time, 2);
    if (hours < 0 || hours > 23 || !takeSeparator(time, ":"))
        return false;
    const int minutes = takeNumber(time, 2);
    int seconds = 0;
    if (minutes < 0 || minutes > 59)
        return false;
    if (takeSeparator(time, ":")) {
        seconds = takeNumber(time, 2);
        if (seconds < 0 || seconds > 59)
            return false;
    }
    if (!time.empty())
        return false;
    milliseconds = static_cast<std::uint32_t>(((hours * 60 + minutes) * 60 + seconds) * 1000);
    return true;
}

}  // namespace vmq
