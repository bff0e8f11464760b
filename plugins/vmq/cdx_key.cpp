/*
 * Turns a value into key bytes of fixed length that sort in the order of the values when compared
 * byte by byte. The value's type picks the form, and numbers and dates share one helper for
 * doubles. The function that returns a string only wraps the one that writes into a caller's
 * buffer, so both give the same bytes. A length that cdxKeyLengthFits refuses must not reach them.
 */
#include "plugins/vmq/cdx_key.h"

#include "plugins/vmq/byte_order.h"
#include "plugins/vmq/cdx_format.h"
#include "plugins/vmq/vmq_format.h"

#include <bit>
#include <cmath>

namespace vmq {

char cdxFillerOf(ValueType type) {
    return type == ValueType::Numeric || type == ValueType::Date ? kCdxBinaryFiller : kCdxCharacterFiller;
}

bool cdxKeyLengthFits(ValueType type, bool integer, std::uint32_t keyLength) {
    switch (type) {
    case ValueType::Numeric: return keyLength == kCdxNumberKeyLength || (integer && keyLength == kCdxIntegerKeyLength);
    case ValueType::Date: return keyLength == kCdxNumberKeyLength;
    default: return keyLength >= 1 && keyLength <= kCdxMaxKeyLength;
    }
}

namespace {

void putSortableDouble(double value, std::string& key) {
    // -0 sorts with 0.
    auto bits = std::bit_cast<std::uint64_t>(value == 0 ? 0.0 : value);
    // Inverting a negative number puts the larger magnitude first: -1.0 (BFF0...) becomes 400F...,
    // below 1.0 (3FF0...), which becomes BFF0....
    bits = (bits & kSortableDoubleSignBit) != 0 ? ~bits : bits | kSortableDoubleSignBit;
    key.resize(kCdxNumberKeyLength);
    putBig64(reinterpret_cast<unsigned char*>(key.data()), bits);
}

}  // namespace

std::string sortableDouble(double value) {
    std::string key;
    putSortableDouble(value, key);
    return key;
}

std::string cdxKeyOf(const KeyValue& value, std::uint32_t keyLength) {
    std::string key;
    putCdxKey(value, keyLength, key);
    return key;
}

void putCdxKey(const KeyValue& value, std::uint32_t keyLength, std::string& key) {
    switch (value.type) {
    case ValueType::Numeric:
        if (keyLength == kCdxIntegerKeyLength) {
            key.resize(kCdxIntegerKeyLength);
            // The number must lie in the signed 32-bit range. Its fraction is dropped.
            const auto number = static_cast<std::uint32_t>(static_cast<std::int32_t>(value.number));
            putBig32(reinterpret_cast<unsigned char*>(key.data()), number ^ kSortableSignBit);
            return;
        }
        putSortableDouble(value.number, key);
        return;
    case ValueType::Date: putSortableDouble(static_cast<double>(value.day), key); return;
    case ValueType::Logical:
        key.assign(keyLength, kCdxCharacterFiller);
        // Needs a key length of at least 1.
        key[0] = value.logical ? 'T' : 'F';
        return;
    case ValueType::Character: break;
    }
    // At length 4, "AB" gets two blanks and "ABCDE" loses its E.
    key.assign(value.text, 0, keyLength);
    key.resize(keyLength, kCdxCharacterFiller);
}

}  // namespace vmq
