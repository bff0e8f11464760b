// The date service the program exports for its drivers.
#include "quillmox/table/k_getdate.h"

#include <ctime>

std::int16_t storeDate(int year, int month, int day, std::uint8_t* yearOut, std::uint8_t* monthOut,
                       std::uint8_t* dayOut) {
    if (yearOut)
        *yearOut = static_cast<std::uint8_t>(year - 1900);
    if (monthOut)
        *monthOut = static_cast<std::uint8_t>(month);
    if (dayOut)
        *dayOut = static_cast<std::uint8_t>(day);
    return 1;
}

extern "C" __attribute__((visibility("default"), used)) std::int16_t K_GETDATE(std::uint8_t* year, std::uint8_t* month,
                                                                               std::uint8_t* day) {
    // The local date of the last second asked for, so that a run of appends converts the time once
    // a second.
    static std::time_t converted = -1;
    static std::tm local{};
    const std::time_t now = std::time(nullptr);
    if (now != converted) {
        localtime_r(&now, &local);
        converted = now;
    }
    return storeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, year, month, day);
}
