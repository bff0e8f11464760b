#include "quillmox/table/compare_keys.h"

#include "contract/driver_contract.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {
template <typename Number>
std::int16_t order(Number a, Number b) {
    return a < b ? kKeyLess : (a == b ? kKeyEqual : kKeyGreater);
}

// The leading decimal number of a text, as a signed 32-bit value (out-of-range numbers saturate).
std::int32_t leadingInteger(const char* text) {
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}
}  // namespace

std::int16_t compareKeys(const char* a, const char* b, std::int16_t kind) {
    a = a ? a : "";
    b = b ? b : "";
    switch (kind) {
    case kKeyInteger:
        if (!*a)
            return kKeyLess;
        if (!*b)
            return kKeyGreater;
        return order(leadingInteger(a), leadingInteger(b));
    case kKeyReal: return order(std::strtod(a, nullptr), std::strtod(b, nullptr));
    default: {
        const int result = std::strcmp(a, b);
        return result < 0 ? kKeyLess : (result == 0 ? kKeyEqual : kKeyGreater);
    }
    }
}
