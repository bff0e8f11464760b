// Today's date for table headers: from the program's exported K_GETDATE when it has one, else from the
// host clock.
#pragma once

#include <cstdint>

namespace vmq {

struct HeaderDate {
    std::uint8_t year = 0;  // years since 1900
    std::uint8_t month = 1;
    std::uint8_t day = 1;
};

HeaderDate today();

}  // namespace vmq
