#include "plugins/vmq/field_text.h"

#include "platform/text/ascii_text.h"
#include "plugins/vmq/date_text.h"
#include "plugins/vmq/host.h"
#include "plugins/vmq/number_text.h"
#include "plugins/vmq/type_flags.h"
#include "plugins/vmq/vmq_format.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace vmq {

TextKind textKindOf(std::uint32_t type) {
    if (type == kFieldMemo || (type & kFieldTextMask) == 0)
        return TextKind::Untouched;
    if ((type & kUnknownTypeBit) != 0)
        return TextKind::Unknown;
    std::uint32_t low = type & kFieldTextMask;
    switch (letterOf(type)) {
    case 'I':
    case '+': return TextKind::Integer;
    case 'B':
    case 'O': return (low & kFieldNumeric) ? TextKind::Double : TextKind::Blob;
    case 'Y': return TextKind::Currency;
    case 'T':
    case '@': return TextKind::DateTime;
    case 'V':
    case 'Q': return TextKind::VarChar;
    case 'G':
    case 'P':
    case 'W': return TextKind::Blob;
    default: break;
    }
    if (low == kFieldLogical)
        return TextKind::Logical;
    if (low & kFieldNumeric)
        return TextKind::Numeric;
    if (low & kFieldDate)
        return TextKind::Date;
    return TextKind::Character;
}

namespace {

// The text up to its zero (at most length bytes), without surrounding blanks.
std::string_view givenText(const char* text, std::int16_t length) {
    return trimBlanks(std::string_view(text, strnlen(text, static_cast<std::size_t>(length))), kSpaces);
}

// Stores the value (which may lie in text itself) in the field, filled with fill.
void store(char* text, std::int16_t length, std::string_view value, bool rightAligned, char fill = ' ') {
    const std::size_t width = static_cast<std::size_t>(length);
    const std::size_t size = std::min(value.size(), width);
    const std::size_t start = rightAligned ? width - size : 0;
    if (size > 0)
        std::memmove(text + start, value.data(), size);
    if (start > 0)
        std::memset(text, fill, start);
    if (start + size < width)
        std::memset(text + start + size, fill, width - start - size);
    text[length] = 0;
}

void storeEmpty(char* text, std::int16_t length, std::string_view given, std::int32_t note) {
    if (!given.empty())
        noteValue(note);
    store(text, length, {}, false);
}

// The caller is told of a value stored as the mark, and notes it.
void storeOverflow(char* text, std::int16_t length) {
    std::memset(text, kOverflowMark, static_cast<std::size_t>(length));
    text[length] = 0;
}

// True when the number is too wide for the field and stored as the overflow mark.
bool writeNumber(char* text, std::int16_t length, std::uint32_t type) {
    const std::uint32_t decimals = decimalsOf(type);
    // Mostly a number comes written as the field holds it, and goes in as it is.
    if (const std::optional<std::string_view> rounded =
            roundedTextIn(text, static_cast<std::size_t>(length), decimals)) {
        store(text, length, *rounded, true);
        return false;
    }
    const std::string_view given = givenText(text, length);
    // The overflow mark itself, as read from a field or given by a caller that found the number
    // too long, stays the overflow mark.
    if (!given.empty() && given.find_first_not_of(kOverflowMark) == std::string_view::npos) {
        storeOverflow(text, length);
        return false;
    }
    std::string spelled;
    std::optional<DecimalText> number = parseNumber(given, spelled);
    if (!number) {
        storeEmpty(text, length, given, kValueNoNumber);
        return false;
    }
    // Rounded to the field's decimals, with fewer where that keeps the whole digits, the overflow
    // mark only where even those do not fit.
    std::string fitted;
    switch (fitNumber(*number, static_cast<std::size_t>(length), decimals, fitted)) {
    case NumberFit::TooWide: storeOverflow(text, length); return true;
    case NumberFit::Rounded: noteValue(kValueRounded); break;
    case NumberFit::FewerDecimals: noteValue(kValueFewerDecimals); break;
    case NumberFit::Whole: break;
    }
    store(text, length, fitted, true);
    return false;
}

void writeInteger(char* text, std::int16_t length) {
    const std::string_view given = givenText(text, length);
    std::optional<DecimalText> number = parseDecimal(given);
    if (!number)
        return storeEmpty(text, length, given, kValueNoNumber);
    const std::string rounded = roundedText(*number, 0);
    std::optional<std::int64_t> value = scaledInteger(rounded, 0);
    if (value && dropsDigits(*number, 0))
        noteValue(kValueRounded);
    if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max())
        return storeEmpty(text, length, given, kValueUnwritable);
    store(text, length, rounded, false);
}

void writeDouble(char* text, std::int16_t length) {
    const std::string_view given = givenText(text, length);
    std::optional<double> value = parseDouble(given);
    if (!value)
        return storeEmpty(text, length, given, kValueNoNumber);
    store(text, length, shortestDoubleText(*value), false);
}

void writeCurrency(char* text, std::int16_t length) {
    const std::string_view given = givenText(text, length);
    std::optional<DecimalText> number = parseDecimal(given);
    if (!number)
        return storeEmpty(text, length, given, kValueNoNumber);
    const std::string rounded = roundedText(*number, kCurrencyDecimals);
    if (!scaledInteger(rounded, kCurrencyDecimals))
        return storeEmpty(text, length, given, kValueUnwritable);
    if (dropsDigits(*number, kCurrencyDecimals))
        noteValue(kValueRounded);
    store(text, length, rounded, false);
}

// Where the year, the month and the day stand in a stored date.
constexpr std::size_t kYear = 0, kMonth = 4, kDay = 6;

constexpr std::uint64_t kEveryByte = 0x0101010101010101;

// True when the kDateWidth bytes are the digits YYYYMMDD of a possible date, looked at as one word:
// every byte is a digit when its high half is 3 and stays 3 with 6 added.
bool isStoredDate(const char* digits) {
    static_assert(kDateWidth == sizeof(std::uint64_t));
    std::uint64_t word;
    std::memcpy(&word, digits, sizeof word);
    constexpr std::uint64_t kHighHalves = 0xF0 * kEveryByte;
    constexpr std::uint64_t kDigitHalves = 0x30 * kEveryByte;
    if ((word & kHighHalves) != kDigitHalves || ((word + 6 * kEveryByte) & kHighHalves) != kDigitHalves)
        return false;
    const auto digit = [digits](std::size_t at) { return digits[at] - '0'; };
    const int year = digit(kYear) * 1000 + digit(kYear + 1) * 100 + digit(kYear + 2) * 10 + digit(kYear + 3);
    return possibleDate({year, digit(kMonth) * 10 + digit(kMonth + 1), digit(kDay) * 10 + digit(kDay + 1)});
}

void writeDate(char* text, std::int16_t length) {
    const std::string_view given = givenText(text, length);
    if (given.size() != kDateWidth || !isStoredDate(given.data()))
        return storeEmpty(text, length, given, kValueNoDate);
    store(text, length, given, false);
}

void writeDateTime(char* text, std::int16_t length) {
    const std::string_view given = givenText(text, length);
    CivilDate date;
    std::uint32_t milliseconds = 0;
    if (!parseDateTimeText(given, date, milliseconds))
        return storeEmpty(text, length, given, kValueNoDate);
    store(text, length, dateTimeText(date, milliseconds), false);
}

// The mark a logical text is stored as: T, F, Y or N for a text starting with one (in either case),
// T for 1 and F for 0, as programs write truth values; the unknown mark, noted, for any other text.
char logicalMark(std::string_view given) {
    if (given.empty())
        return ' ';
    const char first = given[0] >= 'a' && given[0] <= 'z' ? static_cast<char>(given[0] - 'a' + 'A') : given[0];
    if (first == 'T' || first == 'F' || first == 'Y' || first == 'N')
        return first;
    if (given == "1" || given == "0")
        return given == "1" ? 'T' : 'F';
    if (given != std::string_view(&kUnknownLogical, 1))
        noteValue(kValueNoLogical);
    return kUnknownLogical;
}

void writeLogical(char* text, std::int16_t length) {
    const char mark = logicalMark(givenText(text, length));
    store(text, length, std::string_view(&mark, 1), false);
}

// Whether the bytes hold nothing but blanks and zero bytes (and, for a date, zero digits): an empty
// value.
bool holdsNothing(const char* bytes, std::size_t width, bool zeroDigits = false) {
    return std::all_of(bytes, bytes + width,
                       [zeroDigits](char c) { return c == ' ' || c == 0 || (zeroDigits && c == '0'); });
}

// The text of a stored date (YYYYMMDD, in a field as wide as its text) in the order given, at out;
// the empty text for no possible date, noted unless the field is empty. Its length. The digits are
// moved, not converted.
std::size_t readDate(const char* stored, DateOrder order, char* out) {
    if (!isStoredDate(stored)) {
        if (!holdsNothing(stored, kDateWidth, true))
            noteValue(kValueStoredNoDate);
        out[0] = 0;
        return 0;
    }
    // The digits are moved as they are, in the order's places.
    if (order == DateOrder::YearMonthDay) {
        std::memcpy(out, stored + kYear, 4);
        std::memcpy(out + 5, stored + kMonth, 2);
        std::memcpy(out + 8, stored + kDay, 2);
    } else {
        const bool monthFirst = order == DateOrder::MonthDayYear;
        std::memcpy(out, stored + (monthFirst ? kMonth : kDay), 2);
        std::memcpy(out + 3, stored + (monthFirst ? kDay : kMonth), 2);
        std::memcpy(out + 6, stored + kYear, 4);
    }
    const bool yearFirst = order == DateOrder::YearMonthDay;
    out[yearFirst ? 4 : 2] = kDateSeparator;
    out[yearFirst ? 7 : 5] = kDateSeparator;
    out[kDateTextWidth] = 0;
    return kDateTextWidth;
}

// The first used bytes of a stored text, terminated at out (which may be stored itself); used.
std::size_t putStoredText(const char* stored, std::size_t used, char* out) {
    if (out != stored)
        std::memcpy(out, stored, used);
    out[used] = 0;
    return used;
}

// The text as stored up to its zero, at out; its length.
std::size_t readStored(const char* stored, std::size_t width, char* out) {
    return putStoredText(stored, strnlen(stored, width), out);
}

constexpr std::uint64_t kEveryByteOne = 0x0101010101010101;
constexpr std::uint64_t kEveryByteHigh = 0x8080808080808080;

bool holdsZeroByte(std::uint64_t word) { return ((word - kEveryByteOne) & ~word & kEveryByteHigh) != 0; }

// readStored into another block that has room for a word past the text: eight bytes at a time while
// they hold no zero, the last eight of a longer text at once.
std::size_t copyStored(const char* stored, std::size_t width, char* out) {
    std::uint64_t word;
    std::size_t at = 0;
    for (; at + sizeof word <= width; at += sizeof word) {
        std::memcpy(&word, stored + at, sizeof word);
        if (holdsZeroByte(word))
            break;
        std::memcpy(out + at, &word, sizeof word);
    }
    if (at < width && at + sizeof word > width && width >= sizeof word) {
        std::memcpy(&word, stored + width - sizeof word, sizeof word);
        if (!holdsZeroByte(word)) {
            std::memcpy(out + width - sizeof word, &word, sizeof word);
            at = width;
        }
    }
    for (; at < width && stored[at] != 0; ++at)
        out[at] = stored[at];
    out[at] = 0;
    return at;
}

// The bytes of a text with zero bytes that are followed by more than blanks and zero bytes: read as
// blanks, noted, so that nothing after them is lost. Its length: zero, the length of the text before
// its first zero byte, for a text whose zero bytes only pad it.
std::size_t withZerosAsBlanks(const char* stored, std::size_t width, std::size_t zero, char* out) {
    const char* const end = stored + width;
    if (holdsNothing(stored + zero, static_cast<std::size_t>(end - (stored + zero))))
        return zero;
    noteValue(kValueZeroBytes);
    std::size_t used = width;
    while (used > zero && (stored[used - 1] == 0 || stored[used - 1] == ' '))
        --used;
    for (std::size_t i = 0; i < used; ++i)
        out[i] = stored[i] == 0 ? ' ' : stored[i];
    out[used] = 0;
    return used;
}

// The text of a character value: as stored up to the zero bytes that pad it, at out (which may be
// stored itself); zero bytes inside it become blanks. Its length.
std::size_t readText(const char* stored, std::size_t width, char* out) {
    const std::size_t used = out == stored ? readStored(stored, width, out) : copyStored(stored, width, out);
    return used == width ? used : withZerosAsBlanks(stored, width, used, out);
}

// A value of a type the driver does not know, as stored, noted when there is one.
std::size_t readUnknown(const char* stored, std::size_t width, char* out) {
    const std::size_t used = readText(stored, width, out);
    if (trimmedTextLength(out, used) > 0)
        noteValue(kValueUnknownType);
    return used;
}

// The same without the blanks after it.
std::size_t readTrimmed(const char* stored, std::size_t width, char* out) {
    return putStoredText(stored, trimmedTextLength(stored, width), out);
}

// The text storedToText gives of a field's stored bytes (width bytes), for a field of that kind, a
// date's in the order given, written terminated at out, another block of width + kFieldTextSlack + 1
// bytes; its length. The empty text for a field without text (a memo, no text bits).
std::size_t storedText(const char* stored, std::size_t width, TextKind kind, DateOrder order, char* out) {
    switch (kind) {
    case TextKind::Untouched: out[0] = 0; return 0;
    case TextKind::Date: return width < kDateTextWidth ? readStored(stored, width, out) : readDate(stored, order, out);
    case TextKind::Integer:
    case TextKind::Double:
    case TextKind::Currency:
    case TextKind::DateTime: return readTrimmed(stored, width, out);
    case TextKind::Blob: out[0] = 0; return 0;
    case TextKind::Character:
    case TextKind::VarChar: return readText(stored, width, out);
    case TextKind::Unknown: return readUnknown(stored, width, out);
    default: return copyStored(stored, width, out);
    }
}

}  // namespace

std::size_t trimmedTextLength(const char* text, std::size_t width) {
    std::size_t used = strnlen(text, width);
    while (used > 0 && text[used - 1] == ' ')
        --used;
    return used;
}

void storedToText(char* text, std::int16_t length, std::uint32_t type) {
    if (text == nullptr || length < 0)
        return;
    const std::size_t width = static_cast<std::size_t>(length);
    switch (textKindOf(type)) {
    case TextKind::Untouched: return;
    case TextKind::Date:
        // A field too narrow for the date's text keeps its bytes.
        if (width >= kDateTextWidth) {
            char shown[kDateTextWidth + 1];
            std::memcpy(text, shown, readDate(text, systemDateOrder(), shown) + 1);
        }
        return;
    case TextKind::Integer:
    case TextKind::Double:
    case TextKind::Currency:
    case TextKind::DateTime: readTrimmed(text, width, text); return;
    case TextKind::Blob: text[0] = 0; return;
    case TextKind::Character:
    case TextKind::VarChar: readText(text, width, text); return;
    case TextKind::Unknown: readUnknown(text, width, text); return;
    default: text[length] = 0; return;
    }
}

bool textToStored(char* text, std::int16_t length, std::uint32_t type) {
    if (text == nullptr || length < 0)
        return false;
    switch (textKindOf(type)) {
    case TextKind::Untouched: return false;
    case TextKind::Numeric: return writeNumber(text, length, type);
    case TextKind::Integer: writeInteger(text, length); return false;
    case TextKind::Double: writeDouble(text, length); return false;
    case TextKind::Currency: writeCurrency(text, length); return false;
    case TextKind::Date: writeDate(text, length); return false;
    case TextKind::DateTime: writeDateTime(text, length); return false;
    case TextKind::Logical: writeLogical(text, length); return false;
    case TextKind::VarChar: {
        std::size_t used = strnlen(text, static_cast<std::size_t>(length));
        store(text, length, std::string_view(text, used), false, '\0');
        return false;
    }
    case TextKind::Blob: store(text, length, {}, false, '\0'); return false;
    case TextKind::Character:
    case TextKind::Unknown: break;
    }
    std::size_t used = strnlen(text, static_cast<std::size_t>(length));
    std::memset(text + used, ' ', static_cast<std::size_t>(length) - used);
    text[length] = 0;
    return false;
}

std::uint32_t recordTexts(const TableLayout& layout, const char* recordBuffer, DateOrder order, char* texts,
                          std::uint32_t textsSize, std::uint32_t* lengths, std::uint32_t count) {
    std::uint32_t used = 0;
    std::uint32_t index = 0;
    for (const FieldLayout& field : layout.fields) {
        if (field.kind == FieldKind::NullFlags)
            continue;
        if (lengths != nullptr && index == count)
            return 0;
        const char* stored = recordBuffer + field.bufferOffset;
        // A value whose first byte is zero is empty; it is noted when more than zeros and blanks follow.
        const bool leadingZero = stored[0] == 0;
        if (leadingZero && field.textKind != TextKind::Untouched && field.textKind != TextKind::Blob &&
            !holdsNothing(stored, field.bufferWidth))
            noteValue(kValueZeroBytes);
        const std::uint32_t width = field.textKind != TextKind::Untouched && !leadingZero ? field.bufferWidth : 0;
        if (static_cast<std::uint64_t>(used) + width + kFieldTextSlack + 1 > textsSize)
            return 0;
        const auto length = static_cast<std::uint32_t>(storedText(stored, width, field.textKind, order, texts + used));
        if (lengths != nullptr)
            lengths[index] = length;
        ++index;
        used += length + 1;
    }
    return used;
}

namespace {

bool readsInPlace(TextKind kind) {
    return kind == TextKind::Character || kind == TextKind::VarChar || kind == TextKind::Numeric ||
           kind == TextKind::Logical;
}

std::optional<std::size_t> textInPlace(const char* stored, std::size_t width, TextKind kind) {
    if (!readsInPlace(kind))
        return std::nullopt;
    const bool characters = kind == TextKind::Character || kind == TextKind::VarChar;
    const auto* zero = static_cast<const char*>(std::memchr(stored, 0, width));
    if (zero == nullptr)
        return width;
    const auto used = static_cast<std::size_t>(zero - stored);
    // Zero bytes that only pad a text end it; others are read as blanks.
    if (characters && !holdsNothing(zero, width - used))
        return std::nullopt;
    return used;
}

}  // namespace

bool recordTextViews(const TableLayout& layout, const char* recordBuffer, DateOrder order, char* texts,
                     std::uint32_t textsSize, const char** starts, std::uint32_t* lengths, std::uint32_t count) {
    // A record of text fields without a zero byte among its texts is its texts where they lie, but
    // for its dates.
    if (!layout.textRuns.empty() && layout.fields.size() <= count &&
        std::memchr(recordBuffer + 1, 0, layout.textRecordLength - 1) == nullptr) {
        std::uint32_t used = 0;
        for (std::size_t i = 0; i < layout.fields.size(); ++i) {
            const FieldLayout& field = layout.fields[i];
            const char* stored = recordBuffer + field.bufferOffset;
            if (readsInPlace(field.textKind)) {
                starts[i] = stored;
                lengths[i] = field.bufferWidth;
                continue;
            }
            if (used + field.bufferWidth + kFieldTextSlack + 1 > textsSize)
                return false;
            starts[i] = texts + used;
            lengths[i] =
                static_cast<std::uint32_t>(storedText(stored, field.bufferWidth, field.textKind, order, texts + used));
            used += lengths[i] + 1;
        }
        return true;
    }
    std::uint32_t used = 0;
    std::uint32_t index = 0;
    for (const FieldLayout& field : layout.fields) {
        if (field.kind == FieldKind::NullFlags)
            continue;
        if (index == count)
            return false;
        const char* stored = recordBuffer + field.bufferOffset;
        const bool leadingZero = stored[0] == 0;
        if (!leadingZero) {
            if (const std::optional<std::size_t> length = textInPlace(stored, field.bufferWidth, field.textKind)) {
                starts[index] = stored;
                lengths[index++] = static_cast<std::uint32_t>(*length);
                continue;
            }
        }
        // Any other text as recordTexts gives it.
        if (leadingZero && field.textKind != TextKind::Untouched && field.textKind != TextKind::Blob &&
            !holdsNothing(stored, field.bufferWidth))
            noteValue(kValueZeroBytes);
        const std::uint32_t width = field.textKind != TextKind::Untouched && !leadingZero ? field.bufferWidth : 0;
        if (static_cast<std::uint64_t>(used) + width + kFieldTextSlack + 1 > textsSize)
            return false;
        starts[index] = texts + used;
        lengths[index] = static_cast<std::uint32_t>(storedText(stored, width, field.textKind, order, texts + used));
        used += lengths[index++] + 1;
    }
    return true;
}

}  // namespace vmq
