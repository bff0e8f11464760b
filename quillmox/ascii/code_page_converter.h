// Converts texts from one Windows code page to another (by number: kCodePage... of ascii_options.h,
// or any other a table is in) with iconv. A
// character the target code page lacks, and bytes that are no character of the source (invalid
// UTF-8, a byte Windows ANSI leaves undefined), become "?", and the change is noted
// (kValueCharacterLacking). Texts of plain ASCII, the same in all three, are left as they are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
    bool converts() const { return descriptor_ != nullptr; }
    // True when convert() would change the text.
    bool changes(std::string_view text) const;

    // The text in the target code page, in place; scratch is room the conversion may use.
    void convert(std::string& text, std::string& scratch) {
        if (descriptor_ != nullptr)
            convertText(text, scratch);
    }

private:
    void close();
    void convertText(std::string& text, std::string& scratch);

    void* descriptor_ = nullptr;  // iconv_t
    bool fromUtf8_ = false;
};

// The most bytes a character takes in UTF-8.
constexpr std::size_t kUtf8MostBytes = 4;

// The bytes of the UTF-8 character the text starts with, or 1 when they make none (a byte that is no
// part of a character counts as one, as it is read as one "?"). The text is not empty.
std::size_t utf8CharacterBytes(std::string_view text);
// The number of characters of a UTF-8 text; each byte that is no part of a character counts as one.
std::size_t utf8Length(std::string_view text);
// The number of bytes of text that make its first count characters in UTF-8.
std::size_t utf8Prefix(std::string_view text, std::size_t count);
