/*
 * Turns doubles and integers scaled by a number of decimals into text and back. Both parsers check
 * the form through parseDecimal before they compute a value, and return nothing when the form or
 * the range does not fit. The scaled conversions work on an unsigned magnitude, which also holds
 * the lowest 64-bit integer.
 */
#include "plugins/vmq/number_text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace vmq {
namespace {

constexpr std::size_t kLongestScaledDigits = 19;  // the digits of the largest 64-bit integer
// One more than kMostPositive, because the negative range reaches one further.
constexpr unsigned long long kMostNegative = 9223372036854775808ull;
constexpr unsigned long long kMostPositive = 9223372036854775807ull;

bool allDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string shortestDoubleText(double value) {
    char text[40];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    // to_chars writes no terminator, so the end pointer gives the length.
    return std::string(text, end.ptr);
}

std::optional<double> parseDouble(std::string_view text) {
    std::string_view mantissa = text;
    std::string_view exponent;
    if (std::size_t e = text.find_first_of("eE"); e != std::string_view::npos) {
        mantissa = text.substr(0, e);
        exponent = text.substr(e + 1);
        if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+'))
            exponent.remove_prefix(1);
        if (exponent.empty() || !allDigits(exponent))
            return std::nullopt;
    }
    // The form is settled here because strtod alone would stop quietly at the first character it
    // cannot use.
    if (!parseDecimal(mantissa))
        return std::nullopt;
    const std::string copy(text);
    errno = 0;
    const double value = std::strtod(copy.c_str(), nullptr);
    // ERANGE is also set for numbers too small; those keep the tiny or zero value strtod gives,
    // and only overflow is refused.
    if (errno == ERANGE && std::isinf(value))
        return std::nullopt;
    return value;
}

std::optional<std::int64_t> scaledInteger(std::string_view text, std::uint32_t decimals) {
    std::optional<DecimalText> number = parseDecimal(text);
    // The fraction must have exactly that many digits: "12.34" with 4 decimals gives nothing.
    if (!number || number->fraction.size() != decimals)
        return std::nullopt;
    // At most 19 digits keep the sum below from wrapping, as 9999999999999999999 still fits 64
    // unsigned bits.
    if (std::max<std::size_t>(number->whole.size(), 1) + number->fraction.size() > kLongestScaledDigits)
        return std::nullopt;
    unsigned long long magnitude = 0;
    for (std::string_view digits : {number->whole, number->fraction})
        for (char digit : digits)
            magnitude = magnitude * 10 + static_cast<unsigned long long>(digit - '0');
    if (magnitude > (number->negative ? kMostNegative : kMostPositive))
        return std::nullopt;
    return number->negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

std::string scaledText(std::int64_t value, std::uint32_t decimals) {
    const bool negative = value < 0;
    unsigned long long magnitude =
        negative ? 0 - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    std::string digits = std::to_string(magnitude);
    // Leaves at least one digit ahead of the point: 5 with 2 decimals becomes 005 and then 0.05.
    if (digits.size() <= decimals)
        digits.insert(0, decimals + 1 - digits.size(), '0');
    std::string out = negative ? "-" : "";
    out += digits.substr(0, digits.size() - decimals);
    if (decimals > 0)
        out += "." + digits.substr(digits.size() - decimals);
    return out;
}

}  // namespace vmq
