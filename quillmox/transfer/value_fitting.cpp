#include "quillmox/transfer/value_fitting.h"

#include "common/date_text.h"
#include "contract/driver_contract.h"
#include "platform/text/ascii_text.h"
#include "platform/text/decimal_number.h"
#include "quillmox/driver/value_notes.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr int kHalfDayHours = 12;
constexpr int kTimeTextSize = 16;  // "%2d%2d" of two numbers below 100, with room to spare

std::tm localNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// The value cut to length characters, noted when what is cut off holds more than blanks.
std::string_view cutNoted(std::string_view value, std::size_t length) {
    if (value.size() <= length)
        return value;
    if (value.find_first_not_of(' ', length) != std::string_view::npos)
        noteValueChange(kValueCut);
    return value.substr(0, length);
}

}  // namespace

std::string systemDateText() {
    std::tm local = localNow();
    char text[kDateDigitsSize];
    formatDateDigits(text, sizeof text, static_cast<std::int16_t>(local.tm_year + 1900),
                     static_cast<std::int16_t>(local.tm_mon + 1), static_cast<std::int16_t>(local.tm_mday));
    return text;
}

std::string systemTimeText() {
    std::tm local = localNow();
    int hour = local.tm_hour > kHalfDayHours ? local.tm_hour - kHalfDayHours : local.tm_hour;
    char text[kTimeTextSize];
    std::snprintf(text, sizeof text, "%2d%2d", hour, local.tm_min);
    return text;
}

bool targetIsDate(const FieldLink& link) { return link.target.type == kFieldDate; }

bool copiesTableDate(const FieldLink& link, bool inputIsTable) {
    return inputIsTable && link.kind == LinkKind::InputField && link.source.type == kFieldDate && targetIsDate(link);
}

bool readsTextDate(const FieldLink& link, bool inputIsTable) {
    return targetIsDate(link) && link.kind != LinkKind::SystemDate && !copiesTableDate(link, inputIsTable);
}

bool copiesBinaryValue(const FieldLink& link) {
    return link.kind == LinkKind::InputField && (link.source.type & kFieldBinaryValue) != 0 &&
           (link.target.type & kFieldBinaryValue) != 0;
}

bool targetIsNumeric(const FieldLink& link) {
    return (link.target.type & kFieldMemo) == 0 && (link.target.type & kFieldNumeric) != 0;
}

bool sourceIsNumeric(const FieldLink& link) {
    return link.kind == LinkKind::InputField && (link.source.type & kFieldMemo) == 0 &&
           (link.source.type & kFieldNumeric) != 0;
}

// True when the field takes the value cut to its length: a field of a table or a fixed-length text
// file that is neither a date, a number nor a memo.
bool cutsToLength(const FieldLink& link, bool cutsValues) {
    return cutsValues && !targetIsDate(link) && !targetIsNumeric(link) && (link.target.type & kFieldMemo) == 0;
}

bool holdsDecimalText(const FieldLink& link) {
    return targetIsNumeric(link) && link.target.decimals <= link.target.length &&
           (link.target.type & kDriverTypeLetterMask) == 0;
}

bool isOverflowMark(std::string_view text) {
    return !text.empty() && text.find_first_not_of(kOverflowMark) == std::string_view::npos;
}

void fetchValue(const FieldLink& link, bool cutsValues, std::string& value) {
    switch (link.kind) {
    case LinkKind::SystemDate: value = systemDateText(); break;
    case LinkKind::SystemTime: value = systemTimeText(); break;
    case LinkKind::StaticText:
        value = link.sourceText;
        if (cutsToLength(link, cutsValues))
            value.resize(cutNoted(value, link.target.length).size());
        break;
    case LinkKind::InputField: value.clear(); break;
    }
}

Fitting fittingOf(const FieldLink& link, bool cutsValues, bool decimalFields) {
    if (targetIsDate(link))
        return link.kind == LinkKind::SystemDate ? Fitting::AsIs : Fitting::Date;  // today is stored as it is
    if (cutsValues && targetIsNumeric(link))
        return decimalFields && holdsDecimalText(link) ? Fitting::Decimal : Fitting::Number;
    return cutsToLength(link, cutsValues) ? Fitting::Cut : Fitting::AsIs;
}

std::string_view fitValue(const FieldLink& link, Fitting fitting, std::string_view value, DateOrder order,
                          std::string& out) {
    switch (fitting) {
    case Fitting::AsIs: return value;
    case Fitting::Date: {
        // Mostly a table's date, whose digits only move.
        char digits[kStoredDateDigits];
        if (storedDateOf(value, order, digits)) {
            out.assign(digits, sizeof digits);
            return out;
        }
        // convertDate rewrites in place and needs room for the eight digits and the terminator.
        out.assign(value);
        out.resize(std::max(out.size(), std::size_t{kConvertedDateSize}), '\0');
        convertDate(out.data(), order);
        out.resize(std::char_traits<char>::length(out.c_str()));
        if (out.empty() && !trimBlanks(value).empty())
            noteValueChange(kValueNoDate);
        return out;
    }
    case Fitting::Number:
    case Fitting::Decimal: {
        const std::string_view number = trimBlanks(value);
        if (number.size() <= link.target.length) {
            // A number right-aligned in its field ends where the value does, before its zero byte.
            if (number.data() + number.size() == value.data() + value.size())
                return number;
            out.assign(number);
            return out;
        }
        // Too long for the field as it is written: rounded to the field's decimals, with fewer
        // where that keeps its whole digits, the overflow mark only where even those do not fit.
        std::string spelled;
        if (const std::optional<DecimalText> parsed = parseNumber(number, spelled)) {
            const std::uint32_t decimals = fitting == Fitting::Decimal
                                               ? link.target.decimals
                                               : static_cast<std::uint32_t>(parsed->fraction.size());
            switch (fitNumber(*parsed, link.target.length, decimals, out)) {
            case NumberFit::Whole: return out;
            case NumberFit::Rounded: noteValueChange(kValueRounded); return out;
            case NumberFit::FewerDecimals: noteValueChange(kValueFewerDecimals); return out;
            case NumberFit::TooWide: break;
            }
        }
        if (!isOverflowMark(number))
            noteValueChange(kValueOverflowMark);
        out.assign(link.target.length, kOverflowMark);
        return out;
    }
    case Fitting::Cut:
        if (value.size() <= link.target.length)
            return value;
        out.assign(cutNoted(value, link.target.length));
        return out;
    }
    return value;
}

std::string_view convertValue(const FieldLink& link, std::string_view value, bool cutsValues, bool decimalFields,
                              DateOrder order, std::string& out) {
    return fitValue(link, fittingOf(link, cutsValues, decimalFields), value, order, out);
}
