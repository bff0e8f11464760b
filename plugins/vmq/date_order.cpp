#include "plugins/vmq/date_order.h"

#include "platform/profile/date_order.h"
#include "plugins/vmq/host.h"

#include <cstdint>

namespace vmq {
namespace {

constexpr const char* kProfileName = "WIN.INI";

DateOrder readSystemDateOrder() {
    char value[kDateOrderValueSize] = {};
    if (host() != nullptr)
        host()->profileString(hostContext(), kProfileName, kIntlSection, kDateOrderKey, "", value, kDateOrderValueSize);
    return static_cast<DateOrder>(systemDateOrderOf(value));
}

}  // namespace

DateOrder systemDateOrder() {
    static std::uint64_t keptRun = 0;
    static DateOrder kept = DateOrder::MonthDayYear;
    const std::uint64_t run = host() != nullptr ? host()->runNumber(hostContext()) : 0;
    if (run != 0 && run == keptRun)
        return kept;
    kept = readSystemDateOrder();
    keptRun = run;
    return kept;
}

}  // namespace vmq
