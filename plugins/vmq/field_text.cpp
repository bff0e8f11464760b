#include "plugins/vmq/field_text.h"

#include "plugins/vmq/date_order.h"
#include "plugins/vmq/type_flags.h"
#include "plugins/vmq/vmq_format.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace vmq {
namespace {

enum class TextKind { Character, Numeric, Date, Logical, Untouched };

TextKind textKindOf(std::uint32_t type) {
    if (type == kFieldMemo || (type & kFieldTextMask) == 0) return TextKind::Untouched;
    std::uint32_t low = type & kFieldTextMask;
    if (low == kFieldLogical) return TextKind::Logical;
    if (low & kFieldNumeric) return TextKind::Numeric;
    if (low & kFieldDate) return TextKind::Date;
    return TextKind::Character;
}

// The text up to its zero (at most length bytes), without surrounding blanks.
std::string_view givenText(const char* text, std::int16_t length) {
    std::string_view value(text, strnlen(text, static_cast<std::size_t>(length)));
    std::size_t first = value.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return value.substr(first, value.find_last_not_of(' ') - first + 1);
}

// Stores the value (which may lie in text itself) in the field, filled with blanks.
void store(char* text, std::int16_t length, std::string_view value, bool rightAligned) {
    const std::size_t width = static_cast<std::size_t>(length);
    const std::size_t size = std::min(value.size(), width);
    const std::size_t start = rightAligned ? width - size : 0;
    if (size > 0) std::memmove(text + start, value.data(), size);
    std::memset(text, ' ', start);
    std::memset(text + start + size, ' ', width - start - size);
    text[length] = 0;
}

bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (unsigned char c : text) {
        if (!std::isdigit(c)) return false;
    }
    return true;
}

// The number in the field's form into out: "" for a text that is no number, or the overflow mark's
// width + 1 characters when it cannot be stored as the same number.
void numberText(std::string_view given, std::int16_t length, std::uint8_t decimals, std::string& out) {
    out.clear();
    const auto overflow = [&] { out.assign(static_cast<std::size_t>(length) + 1, kOverflowMark); };
    // The overflow mark itself, as read from a field or given by a caller that found the number
    // too long, stays the overflow mark.
    if (!given.empty() && given.find_first_not_of(kOverflowMark) == std::string_view::npos) return overflow();
    std::size_t at = 0;
    bool negative = false;
    if (at < given.size() && (given[at] == '-' || given[at] == '+')) negative = given[at++] == '-';
    const std::size_t point = given.find('.', at);
    std::string_view whole = given.substr(at, point == std::string_view::npos ? std::string_view::npos : point - at);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : given.substr(point + 1);
    if ((whole.empty() && fraction.empty()) || (!whole.empty() && !allDigits(whole)) ||
        (!fraction.empty() && !allDigits(fraction))) {
        return;
    }
    const std::size_t firstDigit = whole.find_first_not_of('0');
    whole = firstDigit == std::string_view::npos ? std::string_view("0") : whole.substr(firstDigit);
    if (fraction.size() > decimals) {
        if (fraction.find_first_not_of('0', decimals) != std::string_view::npos) return overflow();
        fraction = fraction.substr(0, decimals);
    }
    if (whole == "0" && fraction.find_first_not_of('0') == std::string_view::npos) negative = false;
    if (negative) out += '-';
    out += whole;
    if (decimals > 0) {
        out += '.';
        out += fraction;
        out.append(decimals - fraction.size(), '0');
    }
    if (out.size() > static_cast<std::size_t>(length)) overflow();
}

void writeNumber(char* text, std::int16_t length, std::uint32_t type) {
    std::string number;
    numberText(givenText(text, length), length, decimalsOf(type), number);
    if (number.size() > static_cast<std::size_t>(length)) {
        std::memset(text, kOverflowMark, static_cast<std::size_t>(length));
        text[length] = 0;
        return;
    }
    store(text, length, number, true);
}

void writeDate(char* text, std::int16_t length) {
    const std::string_view given = givenText(text, length);
    bool valid = given.size() == kDateWidth && allDigits(given);
    if (valid) {
        auto twoDigits = [&](std::size_t at) { return (given[at] - '0') * 10 + (given[at + 1] - '0'); };
        const int month = twoDigits(4);
        const int day = twoDigits(6);
        valid = month >= 1 && month <= 12 && day >= 1 && day <= 31;
    }
    store(text, length, valid ? given : std::string_view(), false);
}

void writeLogical(char* text, std::int16_t length) {
    const std::string_view given = givenText(text, length);
    char mark = ' ';
    if (!given.empty()) {
        char first = static_cast<char>(std::toupper(static_cast<unsigned char>(given[0])));
        mark = std::strchr("TFYN", first) != nullptr && first != 0 ? first : kUnknownLogical;
    }
    store(text, length, std::string_view(&mark, 1), false);
}

void readDate(char* text, std::int16_t length) {
    if (length < static_cast<std::int16_t>(kDateTextWidth)) return;
    char stored[kDateWidth];
    std::memcpy(stored, text, kDateWidth);
    const std::string_view digits(stored, kDateWidth);
    if (!allDigits(digits) || digits == "00000000") {
        text[0] = 0;
        return;
    }
    const std::string_view year = digits.substr(0, 4), month = digits.substr(4, 2), day = digits.substr(6, 2);
    std::string_view parts[3] = {month, day, year};
    switch (systemDateOrder()) {
        case DateOrder::MonthDayYear: break;
        case DateOrder::DayMonthYear: parts[0] = day; parts[1] = month; break;
        case DateOrder::YearMonthDay: parts[0] = year; parts[1] = month; parts[2] = day; break;
    }
    char* out = text;
    for (std::size_t i = 0; i < 3; ++i) {
        if (i > 0) *out++ = '/';
        std::memcpy(out, parts[i].data(), parts[i].size());
        out += parts[i].size();
    }
    *out = 0;
}

}  // namespace

void storedToText(char* text, std::int16_t length, std::uint32_t type) {
    if (text == nullptr || length < 0) return;
    TextKind kind = textKindOf(type);
    if (kind == TextKind::Untouched) return;
    if (kind == TextKind::Date) {
        readDate(text, length);
        return;
    }
    text[length] = 0;
}

void textToStored(char* text, std::int16_t length, std::uint32_t type) {
    if (text == nullptr || length < 0) return;
    switch (textKindOf(type)) {
        case TextKind::Untouched: return;
        case TextKind::Numeric: writeNumber(text, length, type); return;
        case TextKind::Date: writeDate(text, length); return;
        case TextKind::Logical: writeLogical(text, length); return;
        case TextKind::Character: break;
    }
    std::size_t used = strnlen(text, static_cast<std::size_t>(length));
    std::memset(text + used, ' ', static_cast<std::size_t>(length) - used);
    text[length] = 0;
}

}  // namespace vmq
