// Converts texts from one Windows code page to another (by number: kCodePage... of ascii_options.h,
// or any other a table is in) as iconv converts them. A character the target code page lacks, and
// bytes that are no character of the source (invalid UTF-8, a byte Windows ANSI leaves undefined),
// become "?", and the change is noted (kValueCharacterLacking). Texts of plain ASCII, the same in
// all of them, are left as they are.
//
// Between single-byte code pages and UTF-8 the conversion goes through tables built from iconv
// once for the program's run (code_page_tables.h); iconv itself converts each text only between
// code pages that have none.
#pragma once

#include "quillmox/ascii/code_page_tables.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The number of bytes the text starts with that are ASCII's, looked at eight at a time.
std::size_t asciiPrefix(std::string_view text);

// True when every byte of the text is ASCII's: its words are joined and looked at once. Inline, for
// every value a conversion passes is looked at so.
inline bool isAscii(std::string_view text) {
    constexpr std::uint64_t kEveryByteHigh = 0x8080808080808080;
    const char* bytes = text.data();
    std::size_t left = text.size();
    std::uint64_t joined = 0;
    for (std::uint64_t word; left >= sizeof word; left -= sizeof word, bytes += sizeof word) {
        std::memcpy(&word, bytes, sizeof word);
        joined |= word;
    }
    for (; left > 0; --left)
        joined |= static_cast<unsigned char>(*bytes++);
    return (joined & kEveryByteHigh) == 0;
}

class CodePageConverter {
public:
    CodePageConverter() = default;  // converts nothing
    ~CodePageConverter();
    CodePageConverter(const CodePageConverter&) = delete;
    CodePageConverter& operator=(const CodePageConverter&) = delete;

    // Converts from one code page to the other from now on; nothing when they are the same, or when
    // the system has no conversion between them.
    void convertBetween(std::int32_t from, std::int32_t to);
    // Whether it converts at all; when not, no text changes.
    bool converts() const { return mode_ != Mode::none; }
    // The tables of the code page converted from where texts go from a single-byte code page into
    // UTF-8, byte by byte, so that a writer may convert them as it writes them; else null.
    const CodePageTables* toUtf8Tables() const { return mode_ == Mode::singleToUtf8 ? from_ : nullptr; }
    // True when convert() would change the text.
    bool changes(std::string_view text) const { return converts() && !isAscii(text); }

    // The text in the target code page, in place; scratch is room the conversion may use.
    void convert(std::string& text, std::string& scratch) {
        if (mode_ != Mode::none && !isAscii(text))
            convertText(text, scratch);
    }

private:
    enum class Mode { none, singleToSingle, singleToUtf8, utf8ToSingle, byIconv };

    void close();
    void convertText(std::string& text, std::string& scratch);
    // Each from start on; true when a character was lacking.
    bool convertSingleBytes(std::string& text, std::size_t start) const;
    bool convertToUtf8(std::string& text, std::size_t start, std::string& scratch) const;
    bool convertFromUtf8(std::string& text, std::size_t start, std::string& scratch) const;
    bool convertByIconv(std::string& text, std::string& scratch);
    // The byte map of two single-byte code pages; false when one byte becomes other than one byte.
    bool mapBytes();

    Mode mode_ = Mode::none;
    const CodePageTables* from_ = nullptr;
    const CodePageTables* to_ = nullptr;
    std::array<std::int16_t, 256> byteMap_{};  // singleToSingle: each byte's, -1 where the target lacks it
    void* descriptor_ = nullptr;               // byIconv: iconv_t
    bool fromUtf8_ = false;
};

// The bytes of the UTF-8 character the text starts with, or 1 when they make none (a byte that is no
// part of a character counts as one, as it is read as one "?"). The text is not empty.
std::size_t utf8CharacterBytes(std::string_view text);
// The number of characters of a UTF-8 text; each byte that is no part of a character counts as one.
std::size_t utf8Length(std::string_view text);
// The number of bytes of text that make its first count characters in UTF-8.
std::size_t utf8Prefix(std::string_view text, std::size_t count);
