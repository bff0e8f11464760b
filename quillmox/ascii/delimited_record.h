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

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The longest value kept when reading; the rest of a longer value is skipped. It bounds the memory a
// record takes whatever the length of its lines.
constexpr std::size_t kMaxValueLength = std::size_t{1024} * 1024;
// The most values kept of a record whose number of fields is not known yet (the first one): as many
// columns as a spreadsheet holds. It bounds the fields a text that is no delimited file makes.
constexpr std::size_t kMaxFieldCount = 16384;
// What a zero byte read in a value becomes.
constexpr char kLackingCharacter = '?';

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
char* putEnclosedValue(char* out, std::string_view value, char delimiter);
char* putPlainValue(char* out, std::string_view value, const DelimitedFormat& format);
// The value (trimmed as the caller wants it) written at out, which has delimitedRoom(value) bytes:
// where the value written ends. Inline, for it is called for every value of every record a run
// writes.
inline char* putDelimitedValue(char* out, std::string_view value, bool enclosed, const DelimitedFormat& format) {
    return format.delimiter != 0 && enclosed ? putEnclosedValue(out, value, format.delimiter)
                                             : putPlainValue(out, value, format);
}
// The most bytes a value takes while it is written: each of its bytes doubled, its two delimiters,
// and a word's room past them.
constexpr std::size_t kWordSlack = 8;
constexpr std::size_t delimitedRoom(std::string_view value) { return 2 * value.size() + 2 + kWordSlack; }
