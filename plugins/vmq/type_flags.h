// The type flags the driver reports for each field type. Character, numeric, date and memo use the
// contract's flags; a logical field is a character field with bit 2 set, so that it is read and
// written as text and a table written from it gets a logical field again; bits 8 to 15 of a numeric
// field carry its decimals, since ProcessFieldWrite is told only the length and the type.
#pragma once

#include "quillmox/driver/driver_abi.h"

#include <cstdint>

namespace vmq {

constexpr std::uint32_t kLogicalBit = 0x4;
constexpr std::uint32_t kFieldLogical = kFieldCharacter | kLogicalBit;
constexpr std::uint32_t kDecimalsShift = 8;
constexpr std::uint32_t kDecimalsMask = 0xff00;

constexpr std::uint32_t numericFlags(std::uint8_t decimals) {
    return kFieldNumeric | (static_cast<std::uint32_t>(decimals) << kDecimalsShift);
}
constexpr std::uint8_t decimalsOf(std::uint32_t type) {
    return static_cast<std::uint8_t>((type & kDecimalsMask) >> kDecimalsShift);
}

}  // namespace vmq
