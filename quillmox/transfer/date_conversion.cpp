#include "quillmox/transfer/date_conversion.h"

#include "platform/profile/profile.h"
#include "platform/ui/window_core.h"

#include <langinfo.h>

#include <cstdio>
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
    int first = 0;
    int second = 0;
    int third = 0;
    const char* format = currentOrder == kYearMonthDay ? "%4d%*c%2d%*c%2d" : "%2d%*c%2d%*c%4d";
    if (std::sscanf(text, format, &first, &second, &third) < 3) {
        text[0] = '\0';
        return;
    }
    int year = third;
    int month = first;
    int day = second;
    if (currentOrder == kDayMonthYear) {
        month = second;
        day = first;
    } else if (currentOrder == kYearMonthDay) {
        year = first;
        month = second;
        day = third;
    }
    if (month < 1 || month > 12) {
        month = 1;
    }
    if (year < 100) {
        year += currentCentury * 100;
    }
    std::snprintf(text, kConvertedDateSize, "%04d%02d%02d", year, month, day);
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
