#include "quillmox/transfer/date_conversion.h"

#include "common/messages.h"
#include "platform/calendar/calendar.h"
#include "platform/profile/profile.h"
#include "platform/text/ascii_text.h"
#include "platform/ui/window_core.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr int kCenturyTextSize = 8;
constexpr int kLowestCentury = 0;
constexpr const char* kCenturyRefused = "Default Century must be a number from 0 to 99.";
constexpr int kYearsInCentury = 100;
constexpr int kYearDigits = 4;
constexpr int kMonthDayDigits = 2;
constexpr std::size_t kRunOfDateDigits = 8;  // YYYYMMDD written together

DateOrder currentOrder = kMonthDayYear;
DateOrder pendingOrder = kMonthDayYear;
std::int16_t currentCentury = kInitialCentury;

// The century box as the 301 button reads it: its first two characters as a decimal number, 0 when
// they hold no digits.
std::int16_t centuryFromBoxStart(HWND dialog) {
    char text[kCenturyBoxDigits + 1] = {};
    GetDlgItemText(dialog, kCenturyBox, text, sizeof text);
    long value = std::strtol(text, nullptr, 10);
    return static_cast<std::int16_t>(value < kLowestCentury ? 0 : value);
}

// The century box as OK reads it: a number from 0 to 99, blanks around it allowed, or -1 when it
// holds anything else.
int centuryFromWholeBox(HWND dialog) {
    char text[kCenturyTextSize] = {};
    GetDlgItemText(dialog, kCenturyBox, text, sizeof text);
    const std::string_view number = trimBlanks(text, kSpaces);
    if (number.empty() || number.size() > static_cast<std::size_t>(kCenturyBoxDigits) ||
        number.find_first_not_of("0123456789") != std::string_view::npos) {
        return -1;
    }
    int value = 0;
    std::from_chars(number.data(), number.data() + number.size(), value);
    return value;
}

// The box opens with the century in effect, so that OK without a change keeps it.
void showCenturyInEffect(HWND dialog) { SetDlgItemText(dialog, kCenturyBox, std::to_string(currentCentury).c_str()); }

// Reads a decimal number as scanf's %Nd does: blanks skipped, then at most width characters of an
// optional sign and digits; false when no digit comes.
bool scanNumber(const char*& at, int width, int& value) {
    while (std::isspace(static_cast<unsigned char>(*at)))
        ++at;
    int used = 0;
    const bool negative = *at == '-';
    if (*at == '-' || *at == '+') {
        ++at;
        ++used;
    }
    int number = 0;
    int digits = 0;
    for (; used < width && std::isdigit(static_cast<unsigned char>(*at)); ++used, ++at, ++digits)
        number = number * 10 + (*at - '0');
    value = negative ? -number : number;
    return digits > 0;
}

// Skips one character, as scanf's %*c does; false at the end of the text.
bool skipCharacter(const char*& at) {
    if (*at == '\0')
        return false;
    ++at;
    return true;
}

// Appends the number, from 0 to below 10 to the width, as printf's %0Nd writes it: zeros up to width
// digits.
void appendPadded(char*& out, int value, int width) {
    for (int place = width; place-- > 0; value /= 10)
        out[place] = static_cast<char>('0' + value % 10);
    out += width;
}

// The number of digits the text starts with, after blanks.
std::size_t leadingDigits(const char* text) {
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    std::size_t count = 0;
    while (std::isdigit(static_cast<unsigned char>(text[count])))
        ++count;
    return count;
}

// The number the count digits at at stand for; at moves past them.
int takeDigits(const char*& at, int count) {
    int value = 0;
    for (; count > 0; --count)
        value = value * 10 + (*at++ - '0');
    return value;
}

// Reads the three numbers of a date in the order, as the pattern "%2d%*c%2d%*c%4d" (year first:
// "%4d%*c%2d%*c%2d") reads them: each after blanks, of at most its width in characters, sign
// included, one character between them skipped whatever it is. False when three do not come.
bool scanDate(const char* text, DateOrder order, int& year, int& month, int& day) {
    const bool yearFirst = order == kYearMonthDay;
    const int widths[3] = {yearFirst ? 4 : 2, 2, yearFirst ? 2 : 4};
    int numbers[3] = {};
    const char* at = text;
    for (int i = 0; i < 3; ++i) {
        if ((i > 0 && !skipCharacter(at)) || !scanNumber(at, widths[i], numbers[i]))
            return false;
    }
    year = yearFirst ? numbers[0] : numbers[2];
    month = order == kMonthDayYear ? numbers[0] : numbers[1];
    day = order == kMonthDayYear ? numbers[1] : order == kDayMonthYear ? numbers[0] : numbers[2];
    return true;
}

}  // namespace

DateOrder dateOrder() { return currentOrder; }
std::int16_t defaultCentury() { return currentCentury; }

DateOrder systemDateOrder() {
    char value[kDateOrderValueSize];
    GetProfileString(kIntlSection, kDateOrderKey, "", value, sizeof value);
    return static_cast<DateOrder>(systemDateOrderOf(value));
}

void convertDate(char* text, DateOrder order) {
    int year = 0;
    int month = 0;
    int day = 0;
    const std::size_t digits = leadingDigits(text);
    if (digits == kRunOfDateDigits) {
        const char* at = text + std::strspn(text, " \t\n\v\f\r");
        year = takeDigits(at, kYearDigits);
        month = takeDigits(at, kMonthDayDigits);
        day = takeDigits(at, kMonthDayDigits);
    } else if (!scanDate(text, digits == static_cast<std::size_t>(kYearDigits) ? kYearMonthDay : order, year, month,
                         day)) {
        text[0] = '\0';
        return;
    }
    if (year >= 0 && year < kYearsInCentury) {
        year += currentCentury * kYearsInCentury;
    }
    if (!isPossibleDate(year, month, day)) {
        text[0] = '\0';
        return;
    }
    char* out = text;
    appendPadded(out, year, kYearDigits);
    appendPadded(out, month, kMonthDayDigits);
    appendPadded(out, day, kMonthDayDigits);
    *out = '\0';
}

void convertDate(char* text) { convertDate(text, currentOrder); }

bool storedDateOf(std::string_view text, DateOrder order, char* out) {
    constexpr std::size_t kDateTextLength = 10;
    // The number the count digits at at stand for, or -1 when one of them is no digit.
    const auto digitsAt = [&text](std::size_t at, int count) {
        int value = 0;
        for (const char* digit = text.data() + at; count > 0; --count, ++digit) {
            const unsigned figure = static_cast<unsigned char>(*digit) - unsigned{'0'};
            if (figure > 9)
                return -1;
            value = value * 10 + static_cast<int>(figure);
        }
        return value;
    };
    const auto isSeparator = [](char c) { return c != '\0' && (c < '0' || c > '9'); };
    if (text.size() != kDateTextLength)
        return false;
    const bool yearFirst = !isSeparator(text[kMonthDayDigits]);
    if (!yearFirst && order == kYearMonthDay)
        return false;
    // Where the year, the month and the day stand, and the separators after the first two numbers.
    const std::size_t year = yearFirst ? 0 : 6;
    const std::size_t month = yearFirst ? 5 : order == kDayMonthYear ? 3 : 0;
    const std::size_t day = yearFirst ? 8 : order == kDayMonthYear ? 0 : 3;
    const std::size_t first = yearFirst ? 4 : 2;
    if (!isSeparator(text[first]) || !isSeparator(text[first + 3]))
        return false;
    const int yearValue = digitsAt(year, kYearDigits);
    const int monthValue = digitsAt(month, kMonthDayDigits);
    const int dayValue = digitsAt(day, kMonthDayDigits);
    // A year below 100 takes the default century, which convertDate adds.
    if (yearValue < kYearsInCentury || monthValue < 0 || dayValue < 0 ||
        !isPossibleDate(yearValue, monthValue, dayValue))
        return false;
    std::memcpy(out, text.data() + year, kYearDigits);
    std::memcpy(out + kYearDigits, text.data() + month, kMonthDayDigits);
    std::memcpy(out + kYearDigits + kMonthDayDigits, text.data() + day, kMonthDayDigits);
    return true;
}

BOOL DateFormatDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        // The dialog opens with "Windows System Format" selected, and that is what OK then takes.
        pendingOrder = systemDateOrder();
        CheckRadioButton(dialog, kSystemFormatButton, kYearMonthDayButton, kSystemFormatButton);
        showCenturyInEffect(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (wParam) {
        case kSystemFormatButton: {
            pendingOrder = systemDateOrder();
            currentCentury = centuryFromBoxStart(dialog);
            return TRUE;
        }
        case kMonthDayYearButton: pendingOrder = kMonthDayYear; return TRUE;
        case kDayMonthYearButton: pendingOrder = kDayMonthYear; return TRUE;
        case kYearMonthDayButton: pendingOrder = kYearMonthDay; return TRUE;
        case IDOK: {
            const int century = centuryFromWholeBox(dialog);
            if (century < 0) {
                messageBox(dialog, kCenturyRefused, MB_ICONEXCLAMATION);
                return TRUE;
            }
            currentCentury = static_cast<std::int16_t>(century);
            currentOrder = pendingOrder;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}
