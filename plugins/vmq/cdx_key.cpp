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

std::string sortableDouble(double value) {
    // -0 sorts with 0.
    auto bits = std::bit_cast<std::uint64_t>(value == 0 ? 0.0 : value);
    bits = (bits & kSortableDoubleSignBit) != 0 ? ~bits : bits | kSortableDoubleSignBit;
    std::string key(kCdxNumberKeyLength, '\0');
    putBig64(reinterpret_cast<unsigned char*>(key.data()), bits);
    return key;
}

std::string cdxKeyOf(const KeyValue& value, std::uint32_t keyLength) {
    switch (value.type) {
    case ValueType::Numeric:
        if (keyLength == kCdxIntegerKeyLength) {
            std::string key(kCdxIntegerKeyLength, '\0');
            const auto number = static_cast<std::uint32_t>(static_cast<std::int32_t>(value.number));
            putBig32(reinterpret_cast<unsigned char*>(key.data()), number ^ kSortableSignBit);
            return key;
        }
        return sortableDouble(value.number);
    case ValueType::Date: return sortableDouble(static_cast<double>(value.day));
    case ValueType::Logical: {
        std::string key(keyLength, kCdxCharacterFiller);
        key[0] = value.logical ? 'T' : 'F';
        return key;
    }
    case ValueType::Character: break;
    }
    std::string key = value.text.substr(0, keyLength);
    key.resize(keyLength, kCdxCharacterFiller);
    return key;
}

}  // namespace vmq
