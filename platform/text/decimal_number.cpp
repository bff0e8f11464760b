#include "platform/text/decimal_number.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// An exponent beyond this is no number a field could hold: its digits are not written out.
constexpr int kLongestExponent = 400;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool allDigits(std::string_view text) {
    for (char c : text)
        if (!isDigit(c))
            return false;
    return true;
}

// The number of mantissa and exponent ("1.5", "-3") written out without the exponent: false for an
// exponent of no digits or too long.
bool spellOut(std::string_view mantissa, std::string_view exponent, std::string& spelled) {
    bool negativeExponent = false;
    if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) {
        negativeExponent = exponent[0] == '-';
        exponent.remove_prefix(1);
    }
    if (exponent.empty() || !allDigits(exponent))
        return false;
    int shift = 0;
    for (char c : exponent) {
        shift = shift * 10 + (c - '0');
        if (shift > kLongestExponent)
            return false;
    }
    if (negativeExponent)
        shift = -shift;
    const std::optional<DecimalText> number = parseDecimal(mantissa);
    if (!number)
        return false;
    // The digits, and where the point stands among them, moved by the exponent.
    std::string digits(number->whole);
    digits += number->fraction;
    int point = static_cast<int>(number->whole.size()) + shift;
    if (point < 0) {
        digits.insert(0, static_cast<std::size_t>(-point), '0');
        point = 0;
    }
    if (static_cast<std::size_t>(point) > digits.size())
        digits.append(static_cast<std::size_t>(point) - digits.size(), '0');
    spelled = number->negative ? "-" : "";
    spelled += digits.substr(0, static_cast<std::size_t>(point));
    if (static_cast<std::size_t>(point) < digits.size())
        spelled += "." + digits.substr(static_cast<std::size_t>(point));
    if (spelled.empty() || spelled == "-")
        spelled += '0';
    return true;
}

// The first byte from at on that is no digit, or stop.
const char* pastDigits(const char* at, const char* stop) {
    while (at != stop && isDigit(*at))
        ++at;
    return at;
}

bool allOf(std::string_view digits, char digit) { return digits.find_first_not_of(digit) == std::string_view::npos; }

// Whether rounding to decimals places adds one at the last place kept.
bool roundsUp(const DecimalText& number, std::uint32_t decimals) {
    return number.fraction.size() > decimals && number.fraction[decimals] >= '5';
}

}  // namespace

std::optional<DecimalText> leadingDecimal(std::string_view text, std::size_t& end) {
    DecimalText number;
    const char* at = text.data();
    const char* const stop = at + text.size();
    if (at != stop && (*at == '-' || *at == '+'))
        number.negative = *at++ == '-';
    const char* const digits = at;
    while (at != stop && *at == '0')
        ++at;
    const char* const whole = at;
    at = pastDigits(at, stop);
    number.whole = std::string_view(whole, static_cast<std::size_t>(at - whole));
    const bool hasWhole = at != digits;
    if (at != stop && *at == '.') {
        const char* const fraction = ++at;
        at = pastDigits(at, stop);
        number.fraction = std::string_view(fraction, static_cast<std::size_t>(at - fraction));
    }
    if (!hasWhole && number.fraction.empty())
        return std::nullopt;
    end = static_cast<std::size_t>(at - text.data());
    return number;
}

std::optional<DecimalText> parseDecimal(std::string_view text) {
    std::size_t end = 0;
    std::optional<DecimalText> number = leadingDecimal(text, end);
    if (!number || end != text.size())
        return std::nullopt;
    return number;
}

std::optional<DecimalText> parseNumber(std::string_view text, std::string& spelled) {
    if (std::optional<DecimalText> number = parseDecimal(text))
        return number;
    const std::size_t e = text.find_first_of("eE");
    if (e == std::string_view::npos || !spellOut(text.substr(0, e), text.substr(e + 1), spelled))
        return std::nullopt;
    return parseDecimal(spelled);
}

bool dropsDigits(const DecimalText& number, std::uint32_t decimals) {
    return number.fraction.size() > decimals && !allOf(number.fraction.substr(decimals), '0');
}

NumberFit fitNumber(const DecimalText& number, std::size_t width, std::uint32_t decimals, std::string& out) {
    std::uint32_t kept = decimals;
    while (roundedLength(number, kept) > width) {
        if (kept == 0)
            return NumberFit::TooWide;
        --kept;
    }
    out = roundedText(number, kept);
    if (!dropsDigits(number, kept))
        return NumberFit::Whole;
    return kept == decimals ? NumberFit::Rounded : NumberFit::FewerDecimals;
}

std::size_t roundedLength(const DecimalText& number, std::uint32_t decimals) {
    const bool up = roundsUp(number, decimals);
    const std::string_view kept = number.fraction.substr(0, decimals);
    // The carry runs through every digit kept: a whole part of nines gains a digit.
    const bool longer = up && !number.whole.empty() && allOf(number.whole, '9') && allOf(kept, '9');
    const bool zero = !up && number.whole.empty() && allOf(kept, '0');
    const std::size_t sign = number.negative && !zero ? 1 : 0;
    const std::size_t whole = number.whole.empty() ? 1 : number.whole.size() + (longer ? 1 : 0);
    return sign + whole + (decimals > 0 ? decimals + 1 : 0);
}

void putRounded(const DecimalText& number, std::uint32_t decimals, std::size_t length, char* out) {
    // Written from the last digit back, so that the one added carries as it goes; what is left at
    // the front is the gained digit and the sign that length holds room for.
    char* at = out + length;
    bool carry = roundsUp(number, decimals);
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
    if (at != out)
        *--at = '-';
}

std::string roundedText(const DecimalText& number, std::uint32_t decimals) {
    std::string text(roundedLength(number, decimals), '\0');
    putRounded(number, decimals, text.size(), text.data());
    return text;
}

std::optional<std::string_view> roundedTextIn(const char* text, std::size_t width, std::uint32_t decimals) {
    const char* at = text;
    const char* const stop = text + width;
    while (at != stop && *at == ' ')
        ++at;
    const char* const start = at;
    const bool negative = at != stop && *at == '-';
    if (negative)
        ++at;
    // One whole digit at least, and no zero leading another; then the point and the decimals.
    const char* const whole = at;
    at = pastDigits(at, stop);
    if (at == whole || (*whole == '0' && at - whole > 1))
        return std::nullopt;
    const char* const point = at;
    if (decimals > 0 &&
        (at == stop || *at != '.' || static_cast<std::size_t>(pastDigits(at + 1, stop) - (at + 1)) != decimals))
        return std::nullopt;
    if (decimals > 0)
        at += decimals + 1;
    const char* const end = at;
    // Blanks after it, up to the end or a zero byte.
    while (at != stop && *at == ' ')
        ++at;
    if (at != stop && *at != '\0')
        return std::nullopt;
    // Zero has no sign.
    if (negative && allOf(std::string_view(whole, static_cast<std::size_t>(point - whole)), '0') &&
        (decimals == 0 || allOf(std::string_view(point + 1, decimals), '0')))
        return std::nullopt;
    return std::string_view(start, static_cast<std::size_t>(end - start));
}
