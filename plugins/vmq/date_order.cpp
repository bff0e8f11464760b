#include "plugins/vmq/date_order.h"

#include "plugins/vmq/host.h"

#include <cstdint>
#include <cstdlib>
#include <langinfo.h>

namespace vmq {
namespace {

constexpr const char* kProfileName = "WIN.INI";
constexpr const char* kSection = "intl";
constexpr const char* kKey = "iDate";
// Read back when the key is missing: a value is trimmed, so it never reads as a lone blank.
constexpr const char* kMissing = " ";
constexpr std::uint32_t kValueSize = 16;

DateOrder readSystemDateOrder() {
    char value[kValueSize] = {};
    if (host() == nullptr)
        return orderOfDateFormat(nl_langinfo(D_FMT));
    host()->profileString(kProfileName, kSection, kKey, kMissing, value, kValueSize);
    if (value[0] == kMissing[0])
        return orderOfDateFormat(nl_langinfo(D_FMT));
    const int order = std::atoi(value);
    return order >= 0 && order <= 2 ? static_cast<DateOrder>(order) : DateOrder::MonthDayYear;
}

}  // namespace

DateOrder orderOfDateFormat(const char* format) {
    for (const char* p = format; p != nullptr && *p != 0; ++p) {
        if (*p != '%')
            continue;
        ++p;
        while (*p == 'E' || *p == 'O' || *p == '-' || *p == '_' || *p == '0' || *p == '^' || *p == '#')
            ++p;
        switch (*p) {
        case 'd':
        case 'e': return DateOrder::DayMonthYear;
        case 'm':
        case 'b':
        case 'B':
        case 'h':
        case 'D': return DateOrder::MonthDayYear;
        case 'y':
        case 'Y':
        case 'F':
        case 'C': return DateOrder::YearMonthDay;
        default: break;
        }
        if (*p == 0)
            break;
    }
    return DateOrder::MonthDayYear;
}

DateOrder systemDateOrder() {
    static std::uint64_t keptRun = 0;
    static DateOrder kept = DateOrder::MonthDayYear;
    const std::uint64_t run = host() != nullptr ? host()->runNumber() : 0;
    if (run != 0 && run == keptRun)
        return kept;
    kept = readSystemDateOrder();
    keptRun = run;
    return kept;
}

}  // namespace vmq
