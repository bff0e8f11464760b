// Decimal numbers as texts: what counts as a number (an optional sign, digits, an optional point and
// digits, and, written so, an exponent), rounding half away from zero to a number of decimals, and a
// number made to fit a field of so many characters and decimals. Nothing here has state, so the
// xBase driver compiles it into itself as the program does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
// The same, and a number written with an exponent ("1.3945052E+02", "1.166785e+001"), whose digits
// are written out without it into spelled: its view stays good while spelled does.
std::optional<DecimalText> parseNumber(std::string_view text, std::string& spelled);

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
// Whether rounding to decimals places drops a digit other than 0.
bool dropsDigits(const DecimalText& number, std::uint32_t decimals);

// How a number was made to fit a field.
enum class NumberFit {
    Whole,          // with no digit lost (zeros added or left out)
    Rounded,        // rounded to the field's decimals, a digit other than 0 lost
    FewerDecimals,  // too wide with the field's decimals: written with fewer, a digit other than 0 lost
    TooWide,        // too wide even without decimals: it does not fit
};
// The number written in at most width characters: rounded to decimals places, and when that is too
// wide, with as few fewer decimals as make it fit, so that its whole digits are kept. The text in
// out, but for TooWide.
NumberFit fitNumber(const DecimalText& number, std::size_t width, std::uint32_t decimals, std::string& out);
