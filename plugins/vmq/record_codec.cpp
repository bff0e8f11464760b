#include "plugins/vmq/record_codec.h"

#include "plugins/vmq/byte_order.h"
#include "plugins/vmq/date_text.h"
#include "plugins/vmq/field_text.h"
#include "plugins/vmq/host.h"
#include "plugins/vmq/memo_file.h"
#include "plugins/vmq/number_text.h"
#include "plugins/vmq/vmq_format.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vmq {
namespace {

// The memo block number written in a stored field's digits (blanks and zero bytes around them).
std::uint64_t referenceNumber(const unsigned char* text, std::uint32_t width) {
    std::uint64_t number = 0;
    readReferenceDigits(reinterpret_cast<const char*>(text), width, ReferenceBytes::Stored, number);
    return number;
}

// The block number of a stored reference as it is read: a reference that is no number (a sign, a
// letter, digits apart) names no memo that could be read, and is noted as such rather than taken
// for the block its digits would make.
std::uint64_t readReferenceNumber(const unsigned char* text, std::uint32_t width) {
    std::uint64_t number = 0;
    if (!readReferenceDigits(reinterpret_cast<const char*>(text), width, ReferenceBytes::Stored, number)) {
        noteValue(kValueMemoUnreadable);
        return 0;
    }
    return number;
}

void putReferenceDigits(unsigned char* buffer, std::uint64_t number) {
    vmq::putReferenceDigits(reinterpret_cast<char*>(buffer), number);
}

// A zero byte of a text stands for a blank.
void blankZeros(unsigned char* text, std::uint32_t width) {
    unsigned char* const end = text + width;
    for (auto* zero = static_cast<unsigned char*>(std::memchr(text, 0, width)); zero != nullptr;
         zero = static_cast<unsigned char*>(std::memchr(zero, 0, static_cast<std::size_t>(end - zero))))
        *zero = ' ';
}

// Copies the field, its zero bytes as blanks.
void copyText(unsigned char* to, const unsigned char* from, std::uint32_t width) {
    std::memcpy(to, from, width);
    blankZeros(to, width);
}

unsigned char storedMark(unsigned char mark) {
    return mark == static_cast<unsigned char>(kDeletedMark) ? kDeletedMark : kLiveMark;
}

bool isBinary(const FieldLayout& field) {
    switch (field.kind) {
    case FieldKind::Integer:
    case FieldKind::Double:
    case FieldKind::Currency:
    case FieldKind::DateTime:
    case FieldKind::BinaryMemo:
    case FieldKind::NullFlags: return true;
    case FieldKind::Blob: return field.fileWidth == kBinaryMemoWidth;
    default: return false;
    }
}

bool bitOf(const unsigned char* flags, std::uint32_t bit) { return (flags[bit / 8] >> (bit % 8)) & 1; }
void setBit(unsigned char* flags, std::uint32_t bit, bool on) {
    const unsigned char mask = static_cast<unsigned char>(1u << (bit % 8));
    flags[bit / 8] = static_cast<unsigned char>(on ? flags[bit / 8] | mask : flags[bit / 8] & ~mask);
}

bool allZero(const unsigned char* bytes, std::uint32_t width) {
    for (std::uint32_t i = 0; i < width; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

double doubleOfBits(std::uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
std::uint64_t bitsOfDouble(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A level 7 timestamp's text, empty for an empty or impossible one.
std::string timestampText(const unsigned char* from) {
    if (allZero(from, kDateTimeWidth))
        return "";
    const double milliseconds = doubleOfBits(getBig64(from));
    constexpr double kLatest = 3652060.0 * kMillisecondsPerDay;  // past 31 December 9999
    if (!(milliseconds >= kMillisecondsPerDay && milliseconds < kLatest))
        return "";
    const auto whole = static_cast<std::int64_t>(std::llround(milliseconds));
    const CivilDate date = dateOfJulianDay(whole / kMillisecondsPerDay + kJulianDayBeforeTimestampDays);
    return possibleDate(date) ? dateTimeText(date, static_cast<std::uint32_t>(whole % kMillisecondsPerDay)) : "";
}

void putTimestamp(unsigned char* to, const CivilDate& date, std::uint32_t milliseconds) {
    const std::int64_t day = julianDayOf(date) - kJulianDayBeforeTimestampDays;
    putBig64(to, bitsOfDouble(static_cast<double>(day * kMillisecondsPerDay + milliseconds)));
}

// The text of a binary value, empty for an empty one.
std::string binaryText(const FieldLayout& field, const unsigned char* from) {
    const bool sortable = field.sortable;
    switch (field.kind) {
    case FieldKind::Integer:
        if (sortable)
            return allZero(from, kIntegerWidth)
                       ? ""
                       : std::to_string(static_cast<std::int32_t>(getBig32(from) ^ kSortableSignBit));
        return std::to_string(static_cast<std::int32_t>(getLittle32(from)));
    case FieldKind::Double: {
        if (!sortable)
            return shortestDoubleText(doubleOfBits(getLittle64(from)));
        if (allZero(from, kDoubleWidth))
            return "";
        const std::uint64_t bits = getBig64(from);
        return shortestDoubleText(doubleOfBits(bits & kSortableDoubleSignBit ? bits ^ kSortableDoubleSignBit : ~bits));
    }
    case FieldKind::Currency: return scaledText(static_cast<std::int64_t>(getLittle64(from)), kCurrencyDecimals);
    case FieldKind::DateTime: {
        if (sortable)
            return timestampText(from);
        const std::uint32_t day = getLittle32(from);
        const std::uint32_t milliseconds = getLittle32(from + 4);
        if (day == 0)
            return "";
        const CivilDate date = dateOfJulianDay(day);
        return possibleDate(date) ? dateTimeText(date, milliseconds % kMillisecondsPerDay) : "";
    }
    default: return "";
    }
}

// The stored bytes of a binary value from its text (field_text.h made it well formed).
void putBinary(const FieldLayout& field, const std::string& text, unsigned char* to) {
    const bool sortable = field.sortable;
    std::memset(to, 0, field.fileWidth);
    if (text.empty())
        return;
    switch (field.kind) {
    case FieldKind::Integer: {
        const auto value =
            static_cast<std::uint32_t>(static_cast<std::int32_t>(std::strtol(text.c_str(), nullptr, 10)));
        if (sortable)
            putBig32(to, value ^ kSortableSignBit);
        else
            putLittle32(to, value);
        break;
    }
    case FieldKind::Double: {
        const std::uint64_t bits = bitsOfDouble(std::strtod(text.c_str(), nullptr));
        if (sortable)
            putBig64(to, bits & kSortableDoubleSignBit ? ~bits : bits ^ kSortableDoubleSignBit);
        else
            putLittle64(to, bits);
        break;
    }
    case FieldKind::Currency:
        putLittle64(to, static_cast<std::uint64_t>(scaledInteger(text, kCurrencyDecimals).value_or(0)));
        break;
    case FieldKind::DateTime: {
        CivilDate date;
        std::uint32_t milliseconds = 0;
        if (!parseDateTimeText(text, date, milliseconds))
            break;
        if (sortable) {
            putTimestamp(to, date, milliseconds);
            break;
        }
        putLittle32(to, static_cast<std::uint32_t>(julianDayOf(date)));
        putLittle32(to + 4, milliseconds);
        break;
    }
    default: break;
    }
}

// The buffer's text of a field, up to its first zero and without the blanks after it.
std::string bufferText(const unsigned char* from, std::uint32_t width) {
    const char* const text = reinterpret_cast<const char*>(from);
    return std::string(text, trimmedTextLength(text, width));
}

void putText(unsigned char* to, const std::string& text, std::uint32_t width, unsigned char fill) {
    std::memset(to, fill, width);
    text.copy(reinterpret_cast<char*>(to), width);
}

// Fields whose empty value is stored as a null rather than as blanks or zeros.
bool storesNullWhenEmpty(const FieldLayout& field) {
    return field.nullable && field.kind != FieldKind::Character && field.kind != FieldKind::VarChar;
}

}  // namespace

void blankStoredRecord(const TableLayout& layout, unsigned char* stored) {
    std::memset(stored, ' ', layout.fileRecordLength);
    for (const FieldLayout& field : layout.fields)
        if (isBinary(field))
            std::memset(stored + field.fileOffset, 0, field.fileWidth);
}

namespace {

void planTextRuns(TableLayout& layout) {
    layout.textRuns.clear();
    std::vector<TextRun> runs;
    for (const FieldLayout& field : layout.fields) {
        const bool date = field.kind == FieldKind::Date;
        const bool asStored = (field.kind == FieldKind::Character || field.kind == FieldKind::Numeric ||
                               field.kind == FieldKind::Logical) &&
                              field.bufferWidth == field.fileWidth;
        if (field.nullable || !(date || asStored))
            return;
        // A field goes on with the run before it where the two lie next to each other in both.
        const bool next = !runs.empty() && runs.back().roomAfter == 0 &&
                          runs.back().fileOffset + runs.back().width == field.fileOffset &&
                          runs.back().bufferOffset + runs.back().width == field.bufferOffset;
        if (!next)
            runs.push_back({field.fileOffset, field.bufferOffset, 0, 0});
        runs.back().width += field.fileWidth;
        runs.back().roomAfter = field.bufferWidth - field.fileWidth;
    }
    layout.textRuns = std::move(runs);
}

}  // namespace

void planRecords(TableLayout& layout) {
    planTextRuns(layout);
    const std::size_t fields = layout.fields.size();
    layout.storedBits.assign((fields + 7) / 8, 0);
    for (std::size_t i = 0; i < fields; ++i)
        if (!layout.fields[i].autoIncrement)
            setBit(layout.storedBits.data(), static_cast<std::uint32_t>(i), true);
}

void settleTextRecord(const TableLayout& layout, unsigned char* buffer, unsigned char* stored) {
    buffer[0] = stored[0] = storedMark(buffer[0]);
    for (const TextRun& run : layout.textRuns) {
        unsigned char* text = buffer + run.bufferOffset;
        blankZeros(text, run.width);
        std::memcpy(stored + run.fileOffset, text, run.width);
        std::memset(text + run.width, ' ', run.roomAfter);
    }
}

namespace {

// The stored record's _NullFlags, or null for a table without them.
const unsigned char* flagsOf(const TableLayout& layout, const unsigned char* stored) {
    const FieldLayout* flagsField = layout.nullFlags();
    return flagsField != nullptr ? stored + flagsField->fileOffset : nullptr;
}

// One field of the stored record (its _NullFlags at flags, or null) as the buffer holds it, at to.
void fieldToBuffer(const FieldLayout& field, const unsigned char* stored, const unsigned char* flags,
                   unsigned char* to) {
    const unsigned char* from = stored + field.fileOffset;
    const bool null = flags != nullptr && field.nullable && bitOf(flags, field.nullBit);
    if (null && field.kind != FieldKind::Memo && field.kind != FieldKind::BinaryMemo) {
        std::memset(to, field.kind == FieldKind::VarChar ? 0 : ' ', field.bufferWidth);
        return;
    }
    switch (field.kind) {
    case FieldKind::Date:
        std::memcpy(to, from, kDateWidth);
        std::memset(to + kDateWidth, ' ', kDateTextWidth - kDateWidth);
        break;
    case FieldKind::Memo: putReferenceDigits(to, readReferenceNumber(from, field.fileWidth)); break;
    case FieldKind::BinaryMemo: putReferenceDigits(to, getLittle32(from)); break;
    case FieldKind::Integer:
    case FieldKind::Double:
    case FieldKind::Currency:
    case FieldKind::DateTime: putText(to, binaryText(field, from), field.bufferWidth, ' '); break;
    case FieldKind::VarChar: {
        std::uint32_t length = field.fileWidth;
        if (flags != nullptr && bitOf(flags, field.lengthBit))
            length = std::min<std::uint32_t>(from[field.fileWidth - 1], field.fileWidth - 1);
        std::memset(to, 0, field.bufferWidth);
        std::memcpy(to, from, length);
        break;
    }
    case FieldKind::Blob:
        putReferenceDigits(to, field.fileWidth == kBinaryMemoWidth ? getLittle32(from)
                                                                   : readReferenceNumber(from, field.fileWidth));
        break;
    case FieldKind::NullFlags: break;
    default: std::memcpy(to, from, field.fileWidth); break;
    }
}

// Fields whose value is a memo reference: the engine writes their memos and gives them new
// references, which the stored image does not hold.
bool refersToMemo(const FieldLayout& field) {
    return field.kind == FieldKind::Memo || field.kind == FieldKind::BinaryMemo || field.kind == FieldKind::Blob;
}

bool storedBit(const TableLayout& layout, const unsigned char* buffer, std::size_t index) {
    return bitOf(buffer + layout.storedBitsOffset(), static_cast<std::uint32_t>(index));
}

// Whether a field's stored image is still its value: its bit is set and its text is what the image
// reads as.
bool keepsImage(const TableLayout& layout, const unsigned char* buffer, std::size_t index) {
    const FieldLayout& field = layout.fields[index];
    if (field.kind == FieldKind::NullFlags || refersToMemo(field) || !storedBit(layout, buffer, index))
        return false;
    const unsigned char* image = buffer + layout.imageOffset();
    // A record of text fields reads as its stored bytes, a date's two blanks after its digits: the
    // two are compared as they lie.
    if (!layout.textRuns.empty()) {
        const unsigned char* text = buffer + field.bufferOffset;
        return std::memcmp(image + field.fileOffset, text, field.fileWidth) == 0 &&
               std::all_of(text + field.fileWidth, text + field.bufferWidth, [](unsigned char c) { return c == ' '; });
    }
    unsigned char small[64];
    std::vector<unsigned char> large;
    unsigned char* text = small;
    if (field.bufferWidth > sizeof small) {
        large.resize(field.bufferWidth);
        text = large.data();
    }
    fieldToBuffer(field, image, flagsOf(layout, image), text);
    return std::memcmp(text, buffer + field.bufferOffset, field.bufferWidth) == 0;
}

}  // namespace

void recordToBuffer(const TableLayout& layout, const unsigned char* stored, unsigned char* buffer) {
    buffer[0] = stored[0];
    // A record of text fields is its stored bytes, a date's two blanks after its digits.
    if (!layout.textRuns.empty()) {
        for (const TextRun& run : layout.textRuns) {
            unsigned char* text = buffer + run.bufferOffset;
            std::memcpy(text, stored + run.fileOffset, run.width);
            std::memset(text + run.width, ' ', run.roomAfter);
        }
        return;
    }
    const unsigned char* flags = flagsOf(layout, stored);
    for (const FieldLayout& field : layout.fields)
        fieldToBuffer(field, stored, flags, buffer + field.bufferOffset);
}

void keepStoredImage(const TableLayout& layout, const unsigned char* stored, unsigned char* buffer) {
    std::memcpy(buffer + layout.imageOffset(), stored, layout.fileRecordLength);
    std::memcpy(buffer + layout.storedBitsOffset(), layout.storedBits.data(), layout.storedBits.size());
}

bool findKeptImages(const TableLayout& layout, const unsigned char* buffer, std::vector<bool>& kept) {
    kept.clear();
    // A record of text fields is stored as its texts are but for a zero byte, which becomes a blank:
    // an image its texts still read as would be stored as they are, unless a text holds a zero byte.
    if (!layout.textRuns.empty() &&
        std::none_of(layout.textRuns.begin(), layout.textRuns.end(), [buffer](const TextRun& run) {
            return std::memchr(buffer + run.bufferOffset, 0, run.width) != nullptr;
        }))
        return false;
    const unsigned char* bits = buffer + layout.storedBitsOffset();
    const std::size_t bitBytes = (layout.fields.size() + 7) / 8;
    if (std::all_of(bits, bits + bitBytes, [](unsigned char b) { return b == 0; }))
        return false;
    kept.assign(layout.fields.size(), false);
    bool any = false;
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
        kept[i] = keepsImage(layout, buffer, i);
        any = any || kept[i];
    }
    return any;
}

void putKeptImages(const TableLayout& layout, const unsigned char* buffer, const std::vector<bool>& kept,
                   unsigned char* stored) {
    const unsigned char* image = buffer + layout.imageOffset();
    const unsigned char* imageFlags = flagsOf(layout, image);
    unsigned char* flags = const_cast<unsigned char*>(flagsOf(layout, stored));
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
        if (!kept[i])
            continue;
        const FieldLayout& field = layout.fields[i];
        std::memcpy(stored + field.fileOffset, image + field.fileOffset, field.fileWidth);
        if (flags == nullptr || imageFlags == nullptr)
            continue;
        if (field.nullable)
            setBit(flags, field.nullBit, bitOf(imageFlags, field.nullBit));
        if (field.kind == FieldKind::VarChar)
            setBit(flags, field.lengthBit, bitOf(imageFlags, field.lengthBit));
    }
}

namespace {

// Whether two fields store their values alike, so that one's stored bytes are the other's value.
bool storedAlike(const FieldLayout& a, const FieldLayout& b) {
    return a.kind == b.kind && a.typeFlags == b.typeFlags && a.fileWidth == b.fileWidth &&
           a.bufferWidth == b.bufferWidth && a.decimals == b.decimals && a.sortable == b.sortable &&
           a.typeLetter == b.typeLetter && !refersToMemo(a) && a.kind != FieldKind::NullFlags;
}

const FieldLayout* fieldAt(const TableLayout& layout, std::uint32_t bufferOffset, std::size_t& index) {
    for (index = 0; index < layout.fields.size(); ++index)
        if (layout.fields[index].bufferOffset == bufferOffset && layout.fields[index].kind != FieldKind::NullFlags)
            return &layout.fields[index];
    return nullptr;
}

}  // namespace

bool copyStoredValue(const TableLayout& fromLayout, const unsigned char* fromBuffer, std::uint32_t fromOffset,
                     const TableLayout& toLayout, unsigned char* toBuffer, std::uint32_t toOffset, bool keepsNumbers) {
    std::size_t fromIndex = 0;
    std::size_t toIndex = 0;
    const FieldLayout* from = fieldAt(fromLayout, fromOffset, fromIndex);
    const FieldLayout* to = fieldAt(toLayout, toOffset, toIndex);
    if (from == nullptr || to == nullptr || !storedAlike(*from, *to))
        return false;
    const unsigned char* fromImage = fromBuffer + fromLayout.imageOffset();
    unsigned char* toImage = toBuffer + toLayout.imageOffset();
    // A value whose image the read did not keep (a blank record) has no stored bytes to give.
    if (!storedBit(fromLayout, fromBuffer, fromIndex) && !from->autoIncrement)
        return false;
    std::memcpy(toBuffer + to->bufferOffset, fromBuffer + from->bufferOffset, to->bufferWidth);
    std::memcpy(toImage + to->fileOffset, fromImage + from->fileOffset, to->fileWidth);
    const unsigned char* fromFlags = flagsOf(fromLayout, fromImage);
    unsigned char* toFlags = const_cast<unsigned char*>(flagsOf(toLayout, toImage));
    if (fromFlags != nullptr && toFlags != nullptr) {
        if (to->nullable)
            setBit(toFlags, to->nullBit, from->nullable && bitOf(fromFlags, from->nullBit));
        if (to->kind == FieldKind::VarChar)
            setBit(toFlags, to->lengthBit, bitOf(fromFlags, from->lengthBit));
    }
    setBit(toBuffer + toLayout.storedBitsOffset(), static_cast<std::uint32_t>(toIndex),
           !to->autoIncrement || keepsNumbers);
    return true;
}

void bufferToRecord(const TableLayout& layout, const unsigned char* buffer, unsigned char* stored) {
    stored[0] = storedMark(buffer[0]);
    const FieldLayout* flagsField = layout.nullFlags();
    unsigned char* flags = flagsField != nullptr ? stored + flagsField->fileOffset : nullptr;
    for (const FieldLayout& field : layout.fields) {
        const unsigned char* from = buffer + field.bufferOffset;
        unsigned char* to = stored + field.fileOffset;
        if (flags != nullptr && field.nullable)
            setBit(flags, field.nullBit, storesNullWhenEmpty(field) && bufferText(from, field.bufferWidth).empty());
        switch (field.kind) {
        case FieldKind::Memo:
        case FieldKind::Blob: {
            std::uint64_t number = referenceNumber(from, kMemoReferenceWidth);
            // As it is read: a memo's reference is always digits, whatever its width.
            if (field.kind == FieldKind::Blob && field.fileWidth == kBinaryMemoWidth) {
                putLittle32(to, static_cast<std::uint32_t>(number));
                break;
            }
            std::memset(to, ' ', field.fileWidth);
            if (number == 0)
                break;
            char digits[32];
            int length = std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(number));
            if (static_cast<std::uint32_t>(length) <= field.fileWidth)
                std::memcpy(to + field.fileWidth - length, digits, static_cast<std::size_t>(length));
            break;
        }
        case FieldKind::BinaryMemo:
            putLittle32(to, static_cast<std::uint32_t>(referenceNumber(from, kMemoReferenceWidth)));
            break;
        case FieldKind::Integer:
        case FieldKind::Double:
        case FieldKind::Currency:
        case FieldKind::DateTime: putBinary(field, bufferText(from, field.bufferWidth), to); break;
        case FieldKind::VarChar: {
            const std::size_t length = strnlen(reinterpret_cast<const char*>(from), field.bufferWidth);
            std::memset(to, 0, field.fileWidth);
            std::memcpy(to, from, length);
            // A shorter value keeps its length in its last byte, which its length bit tells of; without
            // _NullFlags it is padded with zero bytes.
            const bool shorter = length < field.fileWidth && flags != nullptr;
            if (shorter)
                to[field.fileWidth - 1] = static_cast<unsigned char>(length);
            if (flags != nullptr)
                setBit(flags, field.lengthBit, shorter);
            break;
        }
        case FieldKind::NullFlags: break;  // kept as stored
        case FieldKind::Other: std::memcpy(to, from, field.fileWidth); break;
        default: copyText(to, from, field.fileWidth); break;
        }
    }
}

}  // namespace vmq
