#include "plugins/vmq/today.h"

#include "contract/driver_contract.h"

#include <ctime>
#include <dlfcn.h>

namespace vmq {

HeaderDate today() {
    static const GetDateFn getDate = reinterpret_cast<GetDateFn>(::dlsym(RTLD_DEFAULT, kGetDateName));
    HeaderDate date;
    if (getDate != nullptr && getDate(&date.year, &date.month, &date.day) != 0)
        return date;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    date.year = static_cast<std::uint8_t>(local.tm_year);
    date.month = static_cast<std::uint8_t>(local.tm_mon + 1);
    date.day = static_cast<std::uint8_t>(local.tm_mday);
    return date;
}

}  // namespace vmq
