#include "quillmox/transfer/date_conversion.h"

#include "platform/profile/profile.h"
#include "platform/ui/window_core.h"

#include <langinfo.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

constexpr const char* kIntlSection = "intl";
constexpr const char* kDateOrderKey = "iDate";
constexpr int kProfileValueSize = 16;
constexpr int kCenturyTextSize = 8;
constexpr int kLowestCentury = 0;

DateOrder currentOrder = kMonthDayYear;
DateOrder pendingOrder = kMonthDayYear;
std::int16_t currentCentury = kInitialCentury;

DateOrder orderFromSetting(int value) {
    return value == kDayMonthYear ? kDayMonthYear : value == kYearMonthDay ? kYearMonthDay : kMonthDayYear;
}

// The order of the locale's date format: whichever of month, day and year comes first.
DateOrder localeDateOrder() {
    const char* format = nl_langinfo(D_FMT);
    for (const char* p = format; p && *p; ++p) {
        if (*p != '%' || p[1] == '\0') {
            continue;
        }
        switch (*++p) {
        case 'd':
        case 'e':
            return kDayMonthYear;
        case 'y':
        case 'Y':
        case 'F':
            return kYearMonthDay;
        case 'm':
        case 'D':
            return kMonthDayYear;
        default:
            break;
        }
    }
    return kMonthDayYear;
}

// The century box as the 301 button reads it: its first two characters as a decimal number, 0 when
// they hold no digits.
std::int16_t centuryFromBoxStart(HWND dialog) {
    char text[kCenturyBoxDigits + 1] = {};
    GetDlgItemText(dialog, kCenturyBox, text, sizeof text);
    long value = std::strtol(text, nullptr, 10);
    return static_cast<std::int16_t>(value < kLowestCentury ? 0 : value);
}

// The century box as OK reads it: a number from 0 to 99, or -1 when it holds anything else.
int centuryFromWholeBox(HWND dialog) {
    char text[kCenturyTextSize] = {};
    GetDlgItemText(dialog, kCenturyBox, text, sizeof text);
    std::size_t length = std::strlen(text);
    if (length == 0 || length > static_cast<std::size_t>(kCenturyBoxDigits) ||
        std::strspn(text, "0123456789") != length) {
        return -1;
    }
    return std::atoi(text);
}

void showCurrentCentury(HWND dialog) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    SetDlgItemText(dialog, kCenturyBox, std::to_string((local.tm_year + 1900) / 100).c_str());
}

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

// Appends the number as printf's %0Nd writes it: the sign, then zeros up to width characters.
void appendPadded(char*& out, int value, int width) {
    char digits[12];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value < 0 ? -static_cast<long>(value) : value);
    const int count = static_cast<int>(end - digits);
    if (value < 0) {
        *out++ = '-';
        --width;
    }
    for (int i = count; i < width; ++i)
        *out++ = '0';
    std::memcpy(out, digits, static_cast<std::size_t>(count));
    out += count;
}

}  // namespace

DateOrder dateOrder() { return currentOrder; }
std::int16_t defaultCentury() { return currentCentury; }

DateOrder systemDateOrder() {
    char value[kProfileValueSize];
    GetProfileString(kIntlSection, kDateOrderKey, "", value, sizeof value);
    if (value[0] == '\0') {
        return localeDateOrder();
    }
    return orderFromSetting(GetProfileInt(kIntlSection, kDateOrderKey, kMonthDayYear));
}

void convertDate(char* text) {
    // The three numbers as the pattern "%2d%*c%2d%*c%4d" (year first: "%4d%*c%2d%*c%2d") reads
    // them: each after blanks, of at most its width in characters, sign included, one character
    // between them skipped whatever it is.
    const bool yearFirst = currentOrder == kYearMonthDay;
    const int widths[3] = {yearFirst ? 4 : 2, 2, yearFirst ? 2 : 4};
    int numbers[3] = {};
    const char* at = text;
    for (int i = 0; i < 3; ++i) {
        if ((i > 0 && !skipCharacter(at)) || !scanNumber(at, widths[i], numbers[i])) {
            text[0] = '\0';
            return;
        }
    }
    int year = numbers[2];
    int month = numbers[0];
    int day = numbers[1];
    if (currentOrder == kDayMonthYear) {
        month = numbers[1];
        day = numbers[0];
    } else if (yearFirst) {
        year = numbers[0];
        month = numbers[1];
        day = numbers[2];
    }
    if (month < 1 || month > 12) {
        month = 1;
    }
    if (year < 100) {
        year += currentCentury * 100;
    }
    // "%04d%02d%02d", cut to the buffer.
    char digits[3 * 12];
    char* out = digits;
    appendPadded(out, year, 4);
    appendPadded(out, month, 2);
    appendPadded(out, day, 2);
    const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(out - digits), kConvertedDateSize - 1);
    std::memcpy(text, digits, length);
    text[length] = '\0';
}

BOOL DateFormatDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        // The dialog opens with "Windows System Format" selected, and that is what OK then takes.
        pendingOrder = systemDateOrder();
        CheckRadioButton(dialog, kSystemFormatButton, kYearMonthDayButton, kSystemFormatButton);
        showCurrentCentury(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (wParam) {
        case kSystemFormatButton: {
            pendingOrder = systemDateOrder();
            currentCentury = centuryFromBoxStart(dialog);
            return TRUE;
        }
        case kMonthDayYearButton:
            pendingOrder = kMonthDayYear;
            return TRUE;
        case kDayMonthYearButton:
            pendingOrder = kDayMonthYear;
            return TRUE;
        case kYearMonthDayButton:
            pendingOrder = kYearMonthDay;
            return TRUE;
        case IDOK: {
            currentOrder = pendingOrder;
            int century = centuryFromWholeBox(dialog);
            if (century >= 0) {
                currentCentury = static_cast<std::int16_t>(century);
            }
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}
