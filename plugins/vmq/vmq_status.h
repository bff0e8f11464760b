// Status codes the driver returns beyond those of the driver contract; all are DOS error codes, so the
// table engine shows their system texts.
#pragma once

#include <cstdint>

namespace vmq {

constexpr std::int16_t kStatusAccessDenied = 5;  // a table the driver must not change
constexpr std::int16_t kStatusNotEnoughMemory = 8;
constexpr std::int16_t kStatusBadFormat = 11;  // not a table, or a header that does not hold together
constexpr std::int16_t kStatusWriteFault = 29;
constexpr std::int16_t kStatusReadFault = 30;
constexpr std::int16_t kStatusFileExists = 80;        // WriteHeader on a file that is not empty
constexpr std::int16_t kStatusInvalidParameter = 87;  // a field list that cannot be stored

}  // namespace vmq
