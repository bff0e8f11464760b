// The texts of the binary numbers of Visual FoxPro and level 7: doubles, and integers scaled by a
// number of decimals (currency). Decimal texts themselves are platform/text/decimal_number.h's.
#pragma once

#include "platform/text/decimal_number.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vmq {

// The shortest text that reads back as the same double.
std::string shortestDoubleText(double value);
// A double from a text of parseDecimal's form or with an exponent; nothing for anything else.
std::optional<double> parseDouble(std::string_view text);
// An integer of the given decimals from rounded text: "-12.3400" with 4 gives -123400; nothing when
// it does not fit 64 bits.
std::optional<std::int64_t> scaledInteger(std::string_view text, std::uint32_t decimals);
// The text of a scaled integer: -123400 with 4 decimals is "-12.3400".
std::string scaledText(std::int64_t value, std::uint32_t decimals);

}  // namespace vmq
