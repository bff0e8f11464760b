// Decimal numbers as texts: what counts as a number (an optional sign, digits, an optional point
// and digits), rounding half away from zero to a number of decimals, and the texts of the binary
// numbers of Visual FoxPro and level 7.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vmq {

// A decimal number as a text writes it, its digits seen in the text itself.
struct DecimalText {
    bool negative = false;
    std::string_view whole;     // the digits before the point, without leading zeros (empty for none)
    std::string_view fraction;  // the digits after the point
};

// The decimal number the text starts with; nothing when no digit comes before the first byte that
// cannot belong to it. end is set to the place after the number.
std::optional<DecimalText> leadingDecimal(std::string_view text, std::size_t& end);
// The number a text (blanks around it already gone) holds; nothing for a text that is no number.
std::optional<DecimalText> parseDecimal(std::string_view text);

// The text of the number rounded half away from zero to decimals places ("-12.30"; -0 becomes 0):
// its length, and the text written into out, which holds that length of bytes.
std::size_t roundedLength(const DecimalText& number, std::uint32_t decimals);
void putRounded(const DecimalText& number, std::uint32_t decimals, std::size_t length, char* out);
std::string roundedText(const DecimalText& number, std::uint32_t decimals);
// The number the text holds (width bytes at most, up to a zero byte; blanks around it), when it is
// written as roundedText writes it to decimals places already: an optional minus before a number
// that is not zero, the whole digits without leading zeros (0 for none), and a point with exactly
// the decimals. Nothing for any other text.
std::optional<std::string_view> roundedTextIn(const char* text, std::size_t width, std::uint32_t decimals);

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
