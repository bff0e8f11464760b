// The values of one delimited record and the text of its line.
//
// A value is enclosed in the delimiter (unless the delimiter is 0 or the field is numeric and only
// character fields are enclosed); a delimiter inside an enclosed value is written doubled and read
// back as one. An enclosed value may hold line ends: reading carries it on over them until its
// closing delimiter, and writing keeps them as they are. Outside an enclosed value CR LF, LF and a
// lone CR each end the record.
//
// Reading never goes wrong silently: a value longer than kMaxValueLength is cut (kValueCutAtLimit), a zero
// byte, which no value can hold, becomes "?" (kValueCharacterLacking), values past the record's
// fields go to its last field with their separators (kValueExtraValues; empty ones, as trailing
// separators leave, are left out unsaid), text between a closing delimiter and the separator stays
// part of the value (kValueAfterDelimiter), and an enclosed value whose closing delimiter comes
// nowhere before the end of the text ends at the end of its line (kValueUnclosed). Writing notes
// what the format cannot hold (see appendDelimitedValue).
#pragma once

#include "platform/text/ascii_text.h"
#include "quillmox/ascii/code_page_tables.h"
#include "quillmox/ascii/text_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// The longest value kept when reading; the rest of a longer value is skipped. It bounds the memory a
// record takes whatever the length of its lines.
constexpr std::size_t kMaxValueLength = std::size_t{1024} * 1024;
// The most values kept of a record whose number of fields is not known yet (the first one): as many
// columns as a spreadsheet holds. It bounds the fields a text that is no delimited file makes.
constexpr std::size_t kMaxFieldCount = 16384;

struct DelimitedFormat {
    char separator;
    char delimiter;  // 0: none
};

// A text read as a source of bytes, as TextFile is one: peek() and get() give the next byte (0 to
// 255), or -1 at its end; buffered() the bytes at hand, and take() passes over some of them.
class TextSource {
public:
    explicit TextSource(std::string_view text) : text_(text) {}
    int peek() const { return at_ < text_.size() ? static_cast<unsigned char>(text_[at_]) : -1; }
    int get() { return at_ < text_.size() ? static_cast<unsigned char>(text_[at_++]) : -1; }
    std::string_view buffered() const { return text_.substr(at_); }
    void take(std::size_t count) { at_ += count; }
    using ReadPosition = std::size_t;
    ReadPosition readPosition() const { return at_; }
    void returnTo(ReadPosition position) { at_ = position; }
    bool takeLineEnd();

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

// Reads the next record from source into values, one value for each of its elements (the rest
// empty); with growing, values first takes as many elements as the record has values (at most
// kMaxFieldCount). False when no record is left: at the end of the text, or when all that is left
// is one empty line.
template <class Source>
bool readDelimitedRecord(Source& source, const DelimitedFormat& format, std::vector<std::string>& values,
                         bool growing = false);

// Reads the next record as readDelimitedRecord does, without growing, into the strings values point
// to.
template <class Source>
bool readDelimitedRecord(Source& source, const DelimitedFormat& format, std::vector<std::string*>& values);

// Reads the next record as readDelimitedRecord does, without growing, but keeps only the size in
// bytes of each value, as readDelimitedRecord would leave it: for sizing fields without copying the
// values. It notes a value cut to kMaxValueLength, and not its zero bytes.
template <class Source>
bool measureDelimitedRecord(Source& source, const DelimitedFormat& format, std::vector<std::size_t>& sizes);

// The length in UTF-8 characters of a value as readDelimitedRecord would leave it: counted from the
// bytes at hand where the record lies whole in them, else from the value's bytes, kept for it.
class CharacterCount {
public:
    std::size_t characters() const;

    // How the reading of a record fills it (delimited_record.cpp).
    void clear();
    void count(std::string_view bytes);
    void keep(std::string_view bytes);
    std::size_t keptSize() const { return kept_.size(); }

private:
    std::size_t characters_ = 0;
    bool counted_ = false;  // characters_ holds the count; else the kept bytes are counted
    std::string kept_;
};

// Reads the next record as measureDelimitedRecord does, each value's length in UTF-8 characters.
template <class Source>
bool measureDelimitedRecord(Source& source, const DelimitedFormat& format, std::vector<CharacterCount>& lengths);

// The line's values for fieldCount fields (the line's own values past them left out).
std::vector<std::string> splitDelimited(std::string_view line, std::size_t fieldCount, const DelimitedFormat& format);
// The number of values of the first record of the text.
std::size_t countDelimitedValues(std::string_view text, const DelimitedFormat& format);

// Appends the value, trimmed, so that it reads back the same: enclosed when asked, and also when the
// delimiter is set and the value would not read back otherwise (it holds the separator or a line
// end, or starts with the delimiter). What still cannot be written so is written as the format
// allows and noted: a line end in a value that is not enclosed as one blank (kValueLineBreakBlank),
// a separator there and a Ctrl-Z anywhere as a blank (kValueUnwritable).
void appendDelimitedValue(std::string& line, std::string_view value, bool enclosed, const DelimitedFormat& format);
// The value, trimmed already, written at out as putDelimitedValue writes it: between delimiters, and
// as it is or as the format allows.
char* putEnclosedValue(char* out, std::string_view value, char delimiter, const CodePageTables* utf8 = nullptr);
char* putPlainValue(char* out, std::string_view value, const DelimitedFormat& format,
                    const CodePageTables* utf8 = nullptr);
// What putDelimitedValue looks at a word at a time, inline.
namespace delimited_words {

constexpr std::uint64_t kEveryByteOne = 0x0101010101010101;
constexpr std::uint64_t kEveryByteHigh = 0x8080808080808080;

// True when one of the word's eight bytes is c: the bytes equal to c are zero after the exclusive
// or, and subtracting one from each byte borrows its high bit only from a zero byte.
constexpr bool holds(std::uint64_t word, char c) {
    const std::uint64_t differences = word ^ (kEveryByteOne * static_cast<unsigned char>(c));
    return ((differences - kEveryByteOne) & ~differences & kEveryByteHigh) != 0;
}

// True when the word holds one of the stops or, with High, a byte of 0x80 or above.
template <bool High, std::size_t Count>
constexpr bool holdsAny(std::uint64_t word, const std::array<char, Count>& stops) {
    bool any = High && (word & kEveryByteHigh) != 0;
    for (char stop : stops)
        any |= holds(word, stop);
    return any;
}

// The bytes of a value shorter than a word as one, in memory order, the rest of it zero: two loads
// that may overlap, or the bytes one by one below four.
inline std::uint64_t shortWord(const char* bytes, std::size_t size) {
    if (size >= 4) {
        std::uint32_t first;
        std::uint32_t last;
        std::memcpy(&first, bytes, sizeof first);
        std::memcpy(&last, bytes + size - sizeof last, sizeof last);
        return first | (std::uint64_t{last} << (8 * (size - sizeof last)));
    }
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < size; ++i)
        word |= std::uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
    return word;
}

// Copies the value to out, eight bytes at a time, when none of its bytes is one of the stops (or,
// with High, 0x80 or above): true then; false, out written in part, when one is. Out has kWordSlack
// bytes of room past the value. A short value is read as one word and written as one; the zeros
// past it are stops only where a stop is zero, and the value is then looked at byte by byte.
template <bool High, std::size_t Count>
inline bool copiesWhole(char* out, std::string_view value, const std::array<char, Count>& stops) {
    const char* const in = value.data();
    const std::size_t size = value.size();
    std::uint64_t word;
    if (std::endian::native != std::endian::little)
        return false;
    if (size < sizeof word) {
        word = shortWord(in, size);
        if (holdsAny<High>(word, stops))
            return false;
        std::memcpy(out, &word, sizeof word);
        return true;
    }
    for (std::size_t at = 0; at + sizeof word < size; at += sizeof word) {
        std::memcpy(&word, in + at, sizeof word);
        if (holdsAny<High>(word, stops))
            return false;
        std::memcpy(out + at, &word, sizeof word);
    }
    // The last eight bytes, as the word that ends with them.
    std::memcpy(&word, in + size - sizeof word, sizeof word);
    if (holdsAny<High>(word, stops))
        return false;
    std::memcpy(out + size - sizeof word, &word, sizeof word);
    return true;
}

}  // namespace delimited_words

// The value (trimmed as the caller wants it) written at out, which has delimitedRoom(value) bytes:
// where the value written ends. With utf8, the value's bytes of 0x80 and above are written as those
// tables have them in UTF-8 as they go, a character the code page lacks as "?", noted, as a
// conversion of the value before would write them: for a format whose separator and delimiter are
// ASCII's and neither is "?" (writesInUtf8). Inline, for it is called for every value of every
// record a run writes: a value that holds nothing to change (most do) is copied whole, a word at a
// time, and any other written by putEnclosedValue or putPlainValue.
template <bool ToUtf8 = false>
inline char* putDelimitedValue(char* out, std::string_view value, bool enclosed, const DelimitedFormat& format,
                               const CodePageTables* utf8 = nullptr) {
    using delimited_words::copiesWhole;
    if (format.delimiter != 0 && enclosed) {
        *out = format.delimiter;
        if (!copiesWhole<ToUtf8>(out + 1, value, std::array{format.delimiter, kCtrlZ}))
            return putEnclosedValue(out, value, format.delimiter, utf8);
        out += value.size() + 1;
        *out++ = format.delimiter;
        return out;
    }
    const bool opensEnclosed = format.delimiter != 0 && !value.empty() && value.front() == format.delimiter;
    if (opensEnclosed || !copiesWhole<ToUtf8>(out, value, std::array{'\r', '\n', format.separator, kCtrlZ}))
        return putPlainValue(out, value, format, utf8);
    return out + value.size();
}
// Whether putDelimitedValue may convert to UTF-8 as it writes in the format: its separator and
// delimiter, which a conversion never makes, stay what they are.
constexpr bool writesInUtf8(const DelimitedFormat& format) {
    const auto plain = [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != kLackingCharacter; };
    return plain(format.separator) && plain(format.delimiter);
}
// The most bytes a value takes while it is written: each of its bytes doubled or, converted as it
// is written, its longest character in UTF-8, its two delimiters, and room past them for a word and
// a character copied whole.
constexpr std::size_t kWordSlack = 8;
constexpr std::size_t delimitedRoom(std::string_view value, std::size_t longestCharacter = 1) {
    return std::max<std::size_t>(2, longestCharacter) * value.size() + 2 + kWordSlack +
           (longestCharacter > 1 ? kEncodedCharacterRoom : 0);
}
