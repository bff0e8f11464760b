// Decimal numbers as texts: what counts as a number (an optional sign, digits, an optional point
// and digits), rounding half away from zero to a number of decimals, and the texts of the binary
// numbers of Visual FoxPro and level 7.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vmq {

struct DecimalText {
    bool negative = false;
    std::string whole;  // digits, without leading zeros ("0" for none)
    std::string fraction;  // digits
};

// The number a text (blanks around it already gone) holds; nothing for a text that is no number.
std::optional<DecimalText> parseDecimal(std::string_view text);
// The number rounded half away from zero to decimals places, as text ("-12.30"); -0 becomes 0.
std::string roundedText(DecimalText number, std::uint32_t decimals);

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
