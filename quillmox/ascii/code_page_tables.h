// A single-byte code page's characters in UTF-8 and the way back, as iconv converts them, built
// from iconv once for the program's run so that a text is converted without a call to it.
//
// A code page has tables only when iconv converts it byte by byte: each byte alone to one character
// or to none, nothing held back for a byte that may follow (as the Hebrew and Vietnamese pages
// hold a letter for the marks after it), and its bytes below 0x80 ASCII's. Multi-byte code pages
// (932, 936, ...) have none, and neither has one iconv does not know.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

// The most bytes a character takes in UTF-8.
constexpr std::size_t kUtf8MostBytes = 4;
// The most bytes iconv may make of one byte or one character that a table holds.
constexpr std::size_t kEncodedCharacterRoom = 8;

// A character (or what iconv makes of one byte) as bytes of a code page; size 0 when the code page
// has no such character.
struct EncodedCharacter {
    std::uint8_t size = 0;
    std::array<char, kEncodedCharacterRoom> bytes{};
};

// What a character the other code page lacks becomes, and a zero byte read in a text's value.
constexpr char kLackingCharacter = '?';

// The character's bytes at out, a whole entry copied (out has kEncodedCharacterRoom bytes), out
// moved past its size; one the code page lacks as the kLackingCharacter it becomes: true then.
inline bool putEncoded(char*& out, const EncodedCharacter& character) {
    if (character.size == 0) {
        *out++ = kLackingCharacter;
        return true;
    }
    std::memcpy(out, character.bytes.data(), character.bytes.size());
    out += character.size;
    return false;
}

class CodePageTables {
public:
    // The tables of the code page, built on first use and kept until the program ends; null when
    // it has none.
    static const CodePageTables* of(std::int32_t codePage);

    ~CodePageTables();
    CodePageTables(const CodePageTables&) = delete;
    CodePageTables& operator=(const CodePageTables&) = delete;

    // The byte's character in UTF-8 (a byte of 0x80 or above).
    const EncodedCharacter& utf8Of(unsigned char byte) const { return utf8_[byte]; }
    // The most bytes a byte's character takes in UTF-8 (1 for one the code page lacks: its "?").
    std::size_t longestUtf8() const { return longestUtf8_; }
    // The character (a Unicode scalar value of 0x80 or above) as the code page's bytes: one byte
    // from the table, any other through iconv, once, and kept.
    const EncodedCharacter& bytesOf(std::uint32_t character) const {
        if (character < kLowCharacters && low_[character].known)
            return low_[character].bytes;
        return lookUp(character);
    }

private:
    struct Reverse {
        bool known = false;
        EncodedCharacter bytes;
    };
    // The characters of up to two bytes in UTF-8, looked up by their number.
    static constexpr std::uint32_t kLowCharacters = 0x800;

    CodePageTables() = default;
    // False when iconv does not convert the code page byte by byte.
    bool build(std::int32_t codePage);
    // Asks iconv for the character's bytes, and keeps them.
    const EncodedCharacter& lookUp(std::uint32_t character) const;
    EncodedCharacter convertOne(std::uint32_t character) const;

    std::array<EncodedCharacter, 256> utf8_{};
    std::size_t longestUtf8_ = 1;
    mutable std::array<Reverse, kLowCharacters> low_{};
    mutable std::unordered_map<std::uint32_t, EncodedCharacter> high_;
    void* toCodePage_ = nullptr;  // iconv_t from UTF-8
};

// iconv's name of a Windows code page number.
std::string iconvName(std::int32_t codePage);

// The UTF-8 character the text starts with: its bytes (2 to 4) and its value, when the bytes make
// a character iconv reads (no overlong form, no surrogate, nothing past 0x10FFFF); otherwise the
// bytes utf8CharacterBytes gives and no value. The text starts with a byte of 0x80 or above.
struct Utf8Decoded {
    std::size_t bytes;
    std::uint32_t character;  // 0 when the bytes make no character
};
Utf8Decoded decodeUtf8(std::string_view text);
// Appends the character (at most 0x10FFFF) in UTF-8, as decodeUtf8 reads it back.
void appendUtf8(std::string& out, std::uint32_t character);
