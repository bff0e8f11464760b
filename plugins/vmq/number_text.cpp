#include "plugins/vmq/number_text.h"

#include <cctype>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vmq {
namespace {

bool allDigits(std::string_view text) {
    for (unsigned char c : text)
        if (!std::isdigit(c)) return false;
    return true;
}

// Adds one to a string of digits ("999" becomes "1000").
void increment(std::string& digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

}  // namespace

std::optional<DecimalText> parseDecimal(std::string_view text) {
    DecimalText number;
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) number.negative = text[at++] == '-';
    const std::size_t point = text.find('.', at);
    std::string_view whole = text.substr(at, point == std::string_view::npos ? std::string_view::npos : point - at);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if ((whole.empty() && fraction.empty()) || !allDigits(whole) || !allDigits(fraction)) return std::nullopt;
    const std::size_t firstDigit = whole.find_first_not_of('0');
    number.whole = firstDigit == std::string_view::npos ? "0" : std::string(whole.substr(firstDigit));
    number.fraction = fraction;
    return number;
}

std::string roundedText(DecimalText number, std::uint32_t decimals) {
    if (number.fraction.size() > decimals) {
        const bool up = number.fraction[decimals] >= '5';
        number.fraction.resize(decimals);
        if (up) {
            std::string digits = number.whole + number.fraction;
            increment(digits);
            number.whole = digits.substr(0, digits.size() - decimals);
            number.fraction = digits.substr(digits.size() - decimals);
        }
    }
    number.fraction.append(decimals - number.fraction.size(), '0');
    const bool zero = number.whole == "0" && number.fraction.find_first_not_of('0') == std::string::npos;
    std::string out = number.negative && !zero ? "-" : "";
    out += number.whole;
    if (decimals > 0) out += "." + number.fraction;
    return out;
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
    const std::string digits = number->whole + number->fraction;
    if (digits.size() > 19) return std::nullopt;
    const unsigned long long magnitude = std::strtoull(digits.c_str(), nullptr, 10);
    const unsigned long long limit = number->negative ? 9223372036854775808ull : 9223372036854775807ull;
    if (magnitude > limit) return std::nullopt;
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
