// Keys as a compound index stores them: character values filled out with blanks or cut to the key
// length, logical values as T or F, numbers and dates (their Julian day) as a big-endian double whose
// bits are turned to sort as bytes (the sign bit set for a positive number, every bit inverted for a
// negative one), and an integer field's number in a key of four bytes as BINTOC gives it.
#pragma once

#include "plugins/vmq/key_expression.h"

#include <cstdint>
#include <string>

namespace vmq {

// The byte a tag of this type fills its keys out with, which its leaves leave off.
char cdxFillerOf(ValueType type);
// Whether an expression of this type gives keys of keyLength bytes (integer: it is an integer
// field's number, which a four-byte key takes whole).
bool cdxKeyLengthFits(ValueType type, bool integer, std::uint32_t keyLength);
// The key of a value for a tag of keyLength bytes that cdxKeyLengthFits; putCdxKey writes it into
// key, whose room it keeps.
std::string cdxKeyOf(const KeyValue& value, std::uint32_t keyLength);
void putCdxKey(const KeyValue& value, std::uint32_t keyLength, std::string& key);
// The eight sortable bytes of a double.
std::string sortableDouble(double value);

}  // namespace vmq
