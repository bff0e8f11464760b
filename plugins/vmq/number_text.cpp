#include "plugins/vmq/number_text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace vmq {
namespace {

constexpr std::size_t kLongestScaledDigits = 19;  // the digits of the largest 64-bit integer
constexpr unsigned long long kMostNegative = 9223372036854775808ull;
constexpr unsigned long long kMostPositive = 9223372036854775807ull;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool allDigits(std::string_view text) {
    for (char c : text)
        if (!isDigit(c))
            return false;
    return true;
}

// The place of the first byte from at on that is no digit.
std::size_t pastDigits(std::string_view text, std::size_t at) {
    while (at < text.size() && isDigit(text[at]))
        ++at;
    return at;
}

bool allOf(std::string_view digits, char digit) { return digits.find_first_not_of(digit) == std::string_view::npos; }

// How a number rounds to a number of decimals.
struct Rounding {
    bool up = false;      // one is added at the last place kept
    bool longer = false;  // and carries past the first whole digit, which the number gains
    bool zero = false;    // the rounded number is zero
};

Rounding roundingOf(const DecimalText& number, std::uint32_t decimals) {
    Rounding rounding;
    const std::string_view kept = number.fraction.substr(0, decimals);
    rounding.up = number.fraction.size() > decimals && number.fraction[decimals] >= '5';
    rounding.longer = rounding.up && !number.whole.empty() && allOf(number.whole, '9') && allOf(kept, '9');
    rounding.zero = !rounding.up && number.whole.empty() && allOf(kept, '0');
    return rounding;
}

}  // namespace

std::optional<DecimalText> leadingDecimal(std::string_view text, std::size_t& end) {
    DecimalText number;
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) number.negative = text[at++] == '-';
    const std::size_t wholeStart = at;
    at = pastDigits(text, at);
    const std::string_view whole = text.substr(wholeStart, at - wholeStart);
    if (at < text.size() && text[at] == '.') {
        const std::size_t fractionStart = ++at;
        at = pastDigits(text, at);
        number.fraction = text.substr(fractionStart, at - fractionStart);
    }
    if (whole.empty() && number.fraction.empty())
        return std::nullopt;
    number.whole = whole.substr(std::min(whole.find_first_not_of('0'), whole.size()));
    end = at;
    return number;
}

std::optional<DecimalText> parseDecimal(std::string_view text) {
    std::size_t end = 0;
    std::optional<DecimalText> number = leadingDecimal(text, end);
    if (!number || end != text.size())
        return std::nullopt;
    return number;
}

std::size_t roundedLength(const DecimalText& number, std::uint32_t decimals) {
    const Rounding rounding = roundingOf(number, decimals);
    const std::size_t sign = number.negative && !rounding.zero ? 1 : 0;
    const std::size_t whole = number.whole.empty() ? 1 : number.whole.size() + (rounding.longer ? 1 : 0);
    return sign + whole + (decimals > 0 ? decimals + 1 : 0);
}

void putRounded(const DecimalText& number, std::uint32_t decimals, char* out) {
    const Rounding rounding = roundingOf(number, decimals);
    // Written from the last digit back, so that the one added carries as it goes.
    char* at = out + roundedLength(number, decimals);
    bool carry = rounding.up;
    const auto put = [&at, &carry](char digit) {
        if (carry) {
            carry = digit == '9';
            digit = carry ? '0' : static_cast<char>(digit + 1);
        }
        *--at = digit;
    };
    for (std::uint32_t place = decimals; place-- > 0;)
        put(place < number.fraction.size() ? number.fraction[place] : '0');
    if (decimals > 0)
        *--at = '.';
    if (number.whole.empty())
        put('0');
    for (std::size_t place = number.whole.size(); place-- > 0;)
        put(number.whole[place]);
    if (carry)
        *--at = '1';
    if (number.negative && !rounding.zero)
        *--at = '-';
}

std::string roundedText(const DecimalText& number, std::uint32_t decimals) {
    std::string text(roundedLength(number, decimals), '\0');
    putRounded(number, decimals, text.data());
    return text;
}

std::string shortestDoubleText(double value) {
    char text[40];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end.ptr);
}

std::optional<double> parseDouble(std::string_view text) {
    std::string_view mantissa = text;
    std::string_view exponent;
    if (std::size_t e = text.find_first_of("eE"); e != std::string_view::npos) {
        mantissa = text.substr(0, e);
        exponent = text.substr(e + 1);
        if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) exponent.remove_prefix(1);
        if (exponent.empty() || !allDigits(exponent)) return std::nullopt;
    }
    if (!parseDecimal(mantissa)) return std::nullopt;
    const std::string copy(text);
    errno = 0;
    const double value = std::strtod(copy.c_str(), nullptr);
    if (errno == ERANGE && std::isinf(value)) return std::nullopt;
    return value;
}

std::optional<std::int64_t> scaledInteger(std::string_view text, std::uint32_t decimals) {
    std::optional<DecimalText> number = parseDecimal(text);
    if (!number || number->fraction.size() != decimals) return std::nullopt;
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
    unsigned long long magnitude = negative ? 0 - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    std::string digits = std::to_string(magnitude);
    if (digits.size() <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
    std::string out = negative ? "-" : "";
    out += digits.substr(0, digits.size() - decimals);
    if (decimals > 0) out += "." + digits.substr(digits.size() - decimals);
    return out;
}

}  // namespace vmq
