// The type flags the driver reports for each field type. Character, numeric, date and memo use the
// contract's flags; a logical field is a character field with bit 2 set, so that it is read and
// written as text and a table written from it gets a logical field again; bits 8 to 15 of a numeric
// field carry its decimals, since ProcessFieldWrite is told only the length and the type.
// Types whose text form alone does not tell how they are stored (the binary numbers and date-times
// of Visual FoxPro and level 7, variable-length and binary fields) carry their stored type letter in
// bits 24 to 31, and bit 20 when they may hold a null, so that a table written from them gets the
// same types again. Memo fields never carry them: the engine knows a memo by its exact flags.
#pragma once

#include "contract/driver_contract.h"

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

constexpr std::uint32_t kNullableBit = 0x00100000;
// A field of a type the driver does not know: its stored bytes pass as its text, and every value read
// so is noted (kValueUnknownType); a table written from it gets the same letter and width again.
constexpr std::uint32_t kUnknownTypeBit = 0x00400000;
constexpr std::uint32_t kLetterShift = 24;
constexpr std::uint32_t withLetter(std::uint32_t flags, char letter) {
    return flags | (static_cast<std::uint32_t>(static_cast<unsigned char>(letter)) << kLetterShift);
}
// The stored type letter a field's flags carry, 0 for none.
constexpr char letterOf(std::uint32_t type) { return static_cast<char>(type >> kLetterShift); }

}  // namespace vmq
