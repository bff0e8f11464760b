#include "quillmox/ascii/delimited_record.h"

#include "contract/driver_contract.h"
#include "platform/text/ascii_text.h"
#include "quillmox/ascii/code_page_converter.h"
#include "quillmox/ascii/text_file.h"
#include "quillmox/driver/value_notes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace {

bool isLineEnd(int c) { return c == '\n' || c == '\r'; }

// Where a value's bytes go: into a string (the record's own, or one it points to), with a zero byte
// replaced (it would end the text), or only into a count of them, for sizing a field.
void clearValue(std::string& value) { value.clear(); }
void clearValue(std::string* value) { value->clear(); }
void clearValue(std::size_t& size) { size = 0; }
void clearValue(CharacterCount& length) { length.clear(); }
std::size_t valueSize(const std::string& value) { return value.size(); }
std::size_t valueSize(const std::string* value) { return value->size(); }
std::size_t valueSize(std::size_t size) { return size; }
std::size_t valueSize(const CharacterCount& length) { return length.keptSize(); }

// True when a zero byte was replaced.
bool appendValue(std::string& value, std::string_view bytes) {
    const std::size_t start = value.size();
    value.append(bytes);
    if (std::memchr(bytes.data(), 0, bytes.size()) == nullptr)
        return false;
    std::replace(value.begin() + static_cast<std::ptrdiff_t>(start), value.end(), '\0', kLackingCharacter);
    return true;
}

bool appendValue(std::string* value, std::string_view bytes) { return appendValue(*value, bytes); }

// A count holds no text, so nothing in it is replaced; a replaced byte would keep the count.
bool appendValue(std::size_t& size, std::string_view bytes) {
    size += bytes.size();
    return false;
}

// The bytes of a value read piece by piece are kept whole, so that a character split between two
// pieces counts once.
bool appendValue(CharacterCount& length, std::string_view bytes) {
    length.keep(bytes);
    return false;
}

// One value being read: its bytes, kept up to kMaxValueLength, and what had to change in it.
template <class Value>
class ValueReader {
public:
    // Reads into value, emptied first unless appending.
    explicit ValueReader(Value* value, bool appending = false) : value_(value) {
        if (value_ && !appending)
            clearValue(*value_);
    }
    ~ValueReader() {
        if (cut_)
            noteValueChange(kValueCutAtLimit);
        if (zero_)
            noteValueChange(kValueCharacterLacking);
    }
    ValueReader(const ValueReader&) = delete;
    ValueReader& operator=(const ValueReader&) = delete;

    void keep(std::string_view bytes) {
        if (bytes.empty())
            return;
        empty_ = false;
        if (value_ == nullptr)
            return;
        const std::size_t size = valueSize(*value_);
        if (size + bytes.size() > kMaxValueLength) {
            cut_ = true;
            bytes = bytes.substr(0, kMaxValueLength - size);
        }
        zero_ = appendValue(*value_, bytes) || zero_;
    }

    // True while no byte of the value has been read.
    bool empty() const { return empty_; }
    // Forgets what was kept, to read the value again.
    void restart() {
        if (value_)
            clearValue(*value_);
        empty_ = true;
        cut_ = false;
        zero_ = false;
    }

private:
    Value* value_;  // null for a value that is not kept
    bool empty_ = true;
    bool cut_ = false;
    bool zero_ = false;
};

// Reads up to the separator or the line end; with toLineEnd, over separators up to the line end.
template <class Source, class Value>
void readPlain(Source& source, const DelimitedFormat& format, ValueReader<Value>& value, bool toLineEnd = false) {
    for (;;) {
        const std::string_view run = source.buffered();
        std::size_t end = 0;
        while (end < run.size() && (toLineEnd || run[end] != format.separator) && run[end] != '\n' && run[end] != '\r')
            ++end;
        value.keep(run.substr(0, end));
        source.take(end);
        if (end < run.size() || run.empty())
            return;
    }
}

// Reads an enclosed value, its opening delimiter taken; then the text that follows its closing
// delimiter up to the separator or the line end, which stays part of the value. A value whose
// closing delimiter comes nowhere before the end of the text ends at the end of its line.
template <class Source, class Value>
void readEnclosed(Source& source, const DelimitedFormat& format, ValueReader<Value>& value) {
    const auto opened = source.readPosition();
    for (;;) {
        const std::string_view run = source.buffered();
        if (run.empty()) {
            noteValueChange(kValueUnclosed);
            source.returnTo(opened);
            value.restart();
            readPlain(source, format, value, true);
            return;
        }
        const std::size_t close = std::min(run.find(format.delimiter), run.size());
        value.keep(run.substr(0, close));
        source.take(close);
        if (close == run.size())
            continue;
        source.get();
        if (source.peek() != static_cast<unsigned char>(format.delimiter))
            break;
        source.get();  // a doubled delimiter stands for one
        value.keep(std::string_view(&format.delimiter, 1));
    }
    // Mostly the value ends where it closes.
    const int next = source.peek();
    if (next < 0 || next == static_cast<unsigned char>(format.separator) || isLineEnd(next))
        return;
    noteValueChange(kValueAfterDelimiter);
    readPlain(source, format, value);
}

// Gives a value, empty before, read whole from the bytes at hand.
void putWhole(std::string& value, std::string_view bytes) { value.append(bytes.data(), bytes.size()); }
void putWhole(std::string* value, std::string_view bytes) { putWhole(*value, bytes); }
void putWhole(std::size_t& size, std::string_view bytes) { size = bytes.size(); }
void putWhole(CharacterCount& length, std::string_view bytes) { length.count(bytes); }

// Whether the values keep their bytes, so that a zero byte in them must be replaced; a count of
// them keeps it, since the "?" it becomes is one character too.
template <class Value>
constexpr bool keepsBytes = !std::is_same_v<Value, std::size_t> && !std::is_same_v<Value, CharacterCount>;

// Reads the record as readRecord does, in one pass over the bytes the source has at hand, when it
// lies whole in them and nothing in it needs more than that: no doubled delimiter, no bytes after a
// closing delimiter, no zero byte in a value kept, no value too long. False, the source untouched
// and the values to be read again, for any other.
template <class Source, class Value>
bool readWholeRecord(Source& source, const DelimitedFormat& format, std::vector<Value>& values, bool growing) {
    const std::string_view run = source.buffered();
    const char* const begin = run.data();
    const char* const end = begin + run.size();
    const char* at = begin;
    // Held apart from the format, which the values written might otherwise change for all the
    // compiler knows.
    const char separator = format.separator;
    const char delimiter = format.delimiter;
    for (std::size_t index = 0;; ++index) {
        std::string_view bytes;
        if (delimiter != 0 && at != end && *at == delimiter) {
            const char* const open = at + 1;
            const auto* close =
                static_cast<const char*>(std::memchr(open, delimiter, static_cast<std::size_t>(end - open)));
            if (close == nullptr)
                return false;
            bytes = std::string_view(open, static_cast<std::size_t>(close - open));
            at = close + 1;
            // A delimiter next is a doubled one, even where the delimiter is the separator or a line end.
            if (at == end || *at == delimiter || (*at != separator && !isLineEnd(*at)))
                return false;
        } else {
            const char* stop = at;
            while (stop != end && *stop != separator && !isLineEnd(*stop))
                ++stop;
            if (stop == end)
                return false;
            bytes = std::string_view(at, static_cast<std::size_t>(stop - at));
            at = stop;
        }
        if (bytes.size() > kMaxValueLength)
            return false;
        if (growing && index == values.size() && index < kMaxFieldCount)
            values.emplace_back();
        if (index < values.size())
            putWhole(values[index], bytes);
        else if (!bytes.empty())
            return false;  // the last field takes the rest of the record, as the byte by byte reading gives it
        if (*at == separator) {
            ++at;
            continue;
        }
        // A line end, whose LF after a CR may lie past the bytes at hand.
        if (*at == '\r' && at + 1 == end)
            return false;
        at += *at == '\r' && at[1] == '\n' ? 2 : 1;
        break;
    }
    // A zero byte in a value, which only the byte by byte reading replaces and notes.
    if (keepsBytes<Value> && std::memchr(begin, 0, static_cast<std::size_t>(at - begin)) != nullptr)
        return false;
    source.take(static_cast<std::size_t>(at - begin));
    return true;
}

// Gives every value the empty value: a record's values are those it has, the rest empty.
template <class Value>
void clearValues(std::vector<Value>& values, bool growing) {
    if (growing)
        values.clear();
    for (Value& value : values)
        clearValue(value);
}

// Reads the next record into values, as readDelimitedRecord tells.
template <class Source, class Value>
bool readRecord(Source& source, const DelimitedFormat& format, std::vector<Value>& values, bool growing) {
    if (source.peek() < 0)
        return false;
    // An empty line is a record of empty values, unless nothing follows it.
    const bool emptyLine = source.takeLineEnd();
    if (emptyLine && source.peek() < 0)
        return false;
    // The values change only for a record.
    clearValues(values, growing);
    if (emptyLine) {
        if (growing)
            values.emplace_back();
        return true;
    }
    if (readWholeRecord(source, format, values, growing))
        return true;
    // Byte by byte, from the record's start again.
    clearValues(values, growing);
    std::size_t index = 0;
    // Values past the fields, each after its separator: the last field takes them, unless they are
    // all empty, as trailing separators leave them.
    std::string rest;
    bool extra = false;
    for (;; ++index) {
        if (growing && index == values.size() && index < kMaxFieldCount)
            values.emplace_back();
        const bool past = index >= values.size();
        std::string extraValue;
        {
            ValueReader<std::string> extraReader(past ? &extraValue : nullptr);
            ValueReader<Value> fieldReader(past ? nullptr : &values[index]);
            const auto readInto = [&](auto& value) {
                if (format.delimiter != 0 && source.peek() == static_cast<unsigned char>(format.delimiter)) {
                    source.get();
                    readEnclosed(source, format, value);
                } else {
                    readPlain(source, format, value);
                }
            };
            if (past)
                readInto(extraReader);
            else
                readInto(fieldReader);
            extra = extra || (past && !extraReader.empty());
        }
        if (past) {
            rest += format.separator;
            rest += extraValue;
        }
        if (source.peek() != static_cast<unsigned char>(format.separator))
            break;
        source.get();
    }
    source.takeLineEnd();
    if (extra && !values.empty()) {
        ValueReader<Value> last(&values.back(), true);
        last.keep(rest);
        noteValueChange(kValueExtraValues);
    }
    return true;
}

}  // namespace

bool TextSource::takeLineEnd() {
    const int c = peek();
    if (!isLineEnd(c))
        return false;
    get();
    if (c == '\r' && peek() == '\n')
        get();
    return true;
}

template <class Source>
bool readDelimitedRecord(Source& source, const DelimitedFormat& format, std::vector<std::string>& values,
                         bool growing) {
    return readRecord(source, format, values, growing);
}

template <class Source>
bool readDelimitedRecord(Source& source, const DelimitedFormat& format, std::vector<std::string*>& values) {
    return readRecord(source, format, values, false);
}

template <class Source>
bool measureDelimitedRecord(Source& source, const DelimitedFormat& format, std::vector<std::size_t>& sizes) {
    return readRecord(source, format, sizes, false);
}

template <class Source>
bool measureDelimitedRecord(Source& source, const DelimitedFormat& format, std::vector<CharacterCount>& lengths) {
    return readRecord(source, format, lengths, false);
}

std::size_t CharacterCount::characters() const { return counted_ ? characters_ : utf8Length(kept_); }

void CharacterCount::clear() {
    characters_ = 0;
    counted_ = false;
    kept_.clear();
}

void CharacterCount::count(std::string_view bytes) {
    characters_ = utf8Length(bytes);
    counted_ = true;
}

void CharacterCount::keep(std::string_view bytes) { kept_.append(bytes); }

template bool readDelimitedRecord<TextFile>(TextFile&, const DelimitedFormat&, std::vector<std::string>&, bool);
template bool readDelimitedRecord<TextSource>(TextSource&, const DelimitedFormat&, std::vector<std::string>&, bool);
template bool readDelimitedRecord<TextFile>(TextFile&, const DelimitedFormat&, std::vector<std::string*>&);
template bool readDelimitedRecord<TextSource>(TextSource&, const DelimitedFormat&, std::vector<std::string*>&);
template bool measureDelimitedRecord<TextFile>(TextFile&, const DelimitedFormat&, std::vector<std::size_t>&);
template bool measureDelimitedRecord<TextSource>(TextSource&, const DelimitedFormat&, std::vector<std::size_t>&);
template bool measureDelimitedRecord<TextFile>(TextFile&, const DelimitedFormat&, std::vector<CharacterCount>&);
template bool measureDelimitedRecord<TextSource>(TextSource&, const DelimitedFormat&, std::vector<CharacterCount>&);

std::vector<std::string> splitDelimited(std::string_view line, std::size_t fieldCount, const DelimitedFormat& format) {
    std::vector<std::string> values(fieldCount);
    TextSource source(line);
    readDelimitedRecord(source, format, values);
    return values;
}

std::size_t countDelimitedValues(std::string_view text, const DelimitedFormat& format) {
    std::vector<std::string> values;
    TextSource source(text);
    readDelimitedRecord(source, format, values, true);
    return std::max<std::size_t>(values.size(), 1);
}

namespace {

using delimited_words::shortWord;

bool isHighByte(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// The place of the first byte from at on that is one of stops, or the value's size: one pass over
// the value, where find_first_of would search the stops at every place. The stops are few and
// their number fixed: eight bytes at a time are passed over while they hold none of them, and the
// rest compared byte by byte.
template <std::size_t Count>
std::size_t firstOf(std::string_view value, std::size_t at, const std::array<char, Count>& stops) {
    std::uint64_t word;
    for (; at + sizeof word <= value.size(); at += sizeof word) {
        std::memcpy(&word, value.data() + at, sizeof word);
        if (std::any_of(stops.begin(), stops.end(), [word](char stop) { return delimited_words::holds(word, stop); }))
            break;
    }
    for (; at < value.size(); ++at) {
        const char c = value[at];
        if (std::any_of(stops.begin(), stops.end(), [c](char stop) { return c == stop; }))
            return at;
    }
    return value.size();
}

// True when the value, written without delimiters, would not read back as itself.
bool needsEnclosing(std::string_view value, const DelimitedFormat& format) {
    if (!value.empty() && value.front() == format.delimiter)
        return true;
    return firstOf(value, 0, std::array{'\r', '\n', format.separator}) != value.size();
}

template <std::size_t Count>
bool isStop(char c, const std::array<char, Count>& stops) {
    bool stop = false;
    for (char each : stops)
        stop |= c == each;
    return stop;
}

// Copies the value to out up to its first byte that is one of stops, or, with high, of 0x80 or
// above, eight bytes at a time while they hold none (the last eight of a longer value at once, a
// shorter value whole): the number of bytes copied, the value's size when it holds none. Checking
// and copying are one pass. Out has kWordSlack bytes of room past the value.
template <bool High, std::size_t Count>
std::size_t copyUpTo(char* out, std::string_view value, const std::array<char, Count>& stops) {
    const auto stopsIn = [&stops](std::uint64_t word) { return delimited_words::holdsAny<High>(word, stops); };
    std::uint64_t word;
    // A short value is read as one word and written as one; the zeros past it are stops only where
    // a stop is zero, and then the bytes are looked at one by one.
    if (std::endian::native == std::endian::little && value.size() < sizeof word) {
        word = shortWord(value.data(), value.size());
        if (!stopsIn(word)) {
            std::memcpy(out, &word, sizeof word);
            return value.size();
        }
    }
    std::size_t at = 0;
    for (; at + sizeof word <= value.size(); at += sizeof word) {
        std::memcpy(&word, value.data() + at, sizeof word);
        if (stopsIn(word))
            break;
        std::memcpy(out + at, &word, sizeof word);
    }
    if (at < value.size() && at + sizeof word > value.size() && value.size() >= sizeof word) {
        const std::size_t last = value.size() - sizeof word;
        std::memcpy(&word, value.data() + last, sizeof word);
        if (!stopsIn(word)) {
            std::memcpy(out + last, &word, sizeof word);
            return value.size();
        }
    }
    for (; at < value.size() && !isStop(value[at], stops) && !(High && isHighByte(value[at])); ++at)
        out[at] = value[at];
    return at;
}

// A byte of 0x80 or above at out in UTF-8, one its code page lacks as "?"; true when it lacks it.
bool putInUtf8(char*& out, char c, const CodePageTables& utf8) {
    return putEncoded(out, utf8.utf8Of(static_cast<unsigned char>(c)));
}

// The value between delimiters at out, a delimiter in it doubled and a Ctrl-Z, which would end the
// text, written as a blank, its bytes of 0x80 and above in UTF-8 where utf8 is given; where it ends.
template <bool ToUtf8>
inline char* putEnclosed(char* out, std::string_view value, char delimiter, const CodePageTables* utf8) {
    *out++ = delimiter;
    std::size_t at = copyUpTo<ToUtf8>(out, value, std::array{delimiter, kCtrlZ});
    out += at;
    bool unwritable = false;
    bool lacking = false;
    for (; at < value.size(); ++at) {
        const char c = value[at];
        if (ToUtf8 && isHighByte(c)) {
            lacking = putInUtf8(out, c, *utf8) || lacking;
        } else if (c == delimiter) {
            *out++ = delimiter;
            *out++ = delimiter;
        } else if (c == kCtrlZ) {
            *out++ = ' ';
            unwritable = true;
        } else {
            *out++ = c;
        }
    }
    *out++ = delimiter;
    if (lacking)
        noteValueChange(kValueCharacterLacking);
    if (unwritable)
        noteValueChange(kValueUnwritable);
    return out;
}

// A value the options do not enclose at out: as it is when it reads back so, else enclosed when
// there is a delimiter, else with blanks for what the format cannot hold. Where it ends.
template <bool ToUtf8>
inline char* putPlain(char* out, std::string_view value, const DelimitedFormat& format, const CodePageTables* utf8) {
    std::size_t at = copyUpTo<ToUtf8>(out, value, std::array{'\r', '\n', format.separator, kCtrlZ});
    const bool opensEnclosed = format.delimiter != 0 && !value.empty() && value.front() == format.delimiter;
    // Most values hold nothing to change: they are in whole.
    if (at == value.size() && !opensEnclosed)
        return out + at;
    if (format.delimiter != 0 && needsEnclosing(value, format))
        return putEnclosed<ToUtf8>(out, value, format.delimiter, utf8);
    out += at;
    bool lineBreak = false;
    bool unwritable = false;
    bool lacking = false;
    for (; at < value.size(); ++at) {
        const char c = value[at];
        if (ToUtf8 && isHighByte(c)) {
            lacking = putInUtf8(out, c, *utf8) || lacking;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && at + 1 < value.size() && value[at + 1] == '\n')
                ++at;
            *out++ = ' ';
            lineBreak = true;
        } else if (c == format.separator || c == kCtrlZ) {
            *out++ = ' ';
            unwritable = true;
        } else {
            *out++ = c;
        }
    }
    if (lacking)
        noteValueChange(kValueCharacterLacking);
    if (lineBreak)
        noteValueChange(kValueLineBreakBlank);
    if (unwritable)
        noteValueChange(kValueUnwritable);
    return out;
}

}  // namespace

char* putEnclosedValue(char* out, std::string_view value, char delimiter, const CodePageTables* utf8) {
    return utf8 != nullptr ? putEnclosed<true>(out, value, delimiter, utf8)
                           : putEnclosed<false>(out, value, delimiter, nullptr);
}

char* putPlainValue(char* out, std::string_view value, const DelimitedFormat& format, const CodePageTables* utf8) {
    return utf8 != nullptr ? putPlain<true>(out, value, format, utf8) : putPlain<false>(out, value, format, nullptr);
}

void appendDelimitedValue(std::string& line, std::string_view value, bool enclosed, const DelimitedFormat& format) {
    const std::size_t at = line.size();
    line.resize(at + delimitedRoom(value));
    line.resize(static_cast<std::size_t>(putDelimitedValue(line.data() + at, trimBlanks(value), enclosed, format) -
                                         line.data()));
}
