/*
 * A setting with text is parsed as a number and the locale is not asked; only a null or empty one
 * leads to a scan of the locale's date format for its first day, month or year conversion.
 */
#include "platform/profile/date_order.h"

#include <cstdlib>
#include <langinfo.h>

int systemDateOrderOf(const char* setting) {
    if (setting == nullptr || setting[0] == '\0')
        return dateOrderOfFormat(nl_langinfo(D_FMT));
    // strtol stops at the first character that is no digit: "1x" gives 1, while "x" gives 0 and so
    // month first.
    const long order = std::strtol(setting, nullptr, 10);
    return order == kDayFirstOrder || order == kYearFirstOrder ? static_cast<int>(order) : kMonthFirstOrder;
}

int dateOrderOfFormat(const char* format) {
    for (const char* p = format; p != nullptr && *p != 0; ++p) {
        if (*p != '%')
            continue;
        ++p;
        while (*p == 'E' || *p == 'O' || *p == '-' || *p == '_' || *p == '0' || *p == '^' || *p == '#')
            ++p;
        switch (*p) {
        case 'd':
        case 'e': return kDayFirstOrder;
        case 'm':
        case 'b':
        case 'B':
        case 'h':
        case 'D': return kMonthFirstOrder;
        case 'y':
        case 'Y':
        case 'F':
        case 'C': return kYearFirstOrder;
        default: break;
        }
        // In a format ending in a lone "%", p already stands on the terminator, and the loop's own
        // ++p would step beyond it.
        if (*p == 0)
            break;
    }
    return kMonthFirstOrder;
}
