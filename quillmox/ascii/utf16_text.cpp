/*
 * Converts text between UTF-8 and UTF-16 of either byte order. Encoding takes a whole text in one
 * call, while decoding keeps an unfinished unit or surrogate pair between calls, so pieces go in
 * file order and finish() comes after the last. Neither direction adds or strips a byte order
 * mark; one in the input passes through as a character.
 */
#include "quillmox/ascii/utf16_text.h"

#include "quillmox/ascii/code_page_tables.h"

namespace {

constexpr std::uint32_t kReplacementCharacter = 0xFFFD;
constexpr std::uint32_t kFirstHighSurrogate = 0xD800;
constexpr std::uint32_t kFirstLowSurrogate = 0xDC00;
constexpr std::uint32_t kPastSurrogates = 0xE000;
constexpr std::uint32_t kFirstPairedCharacter = 0x10000;
constexpr unsigned kSurrogateBits = 10;

void putUnit(std::string& out, std::uint32_t unit, bool bigEndian) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
}

}  // namespace

void appendUtf16(std::string& out, std::string_view utf8, bool bigEndian) {
    for (std::size_t at = 0; at < utf8.size();) {
        std::uint32_t character = static_cast<unsigned char>(utf8[at]);
        if (character < 0x80) {
            ++at;
        } else {
            const Utf8Decoded decoded = decodeUtf8(utf8.substr(at));
            at += decoded.bytes;
            // A zero byte took the branch above and stays U+0000, so 0 here stands for bytes that
            // make no character.
            character = decoded.character != 0 ? decoded.character : kReplacementCharacter;
        }
        if (character < kFirstPairedCharacter) {
            putUnit(out, character, bigEndian);
            continue;
        }
        // U+1F600 leaves 0xF600: its upper bits 0x3D give 0xD83D, its low ten bits 0x200 give
        // 0xDE00.
        character -= kFirstPairedCharacter;
        putUnit(out, kFirstHighSurrogate + (character >> kSurrogateBits), bigEndian);
        putUnit(out, kFirstLowSurrogate + (character & ((1U << kSurrogateBits) - 1)), bigEndian);
    }
}

void Utf16Decoder::decode(std::string_view bytes, std::string& out) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    for (std::size_t at = 0; at < bytes.size();) {
        unsigned char pair[kUtf16UnitBytes];
        // Only a piece's first unit can find a byte carried over; an empty piece leaves it
        // waiting.
        if (carry_ >= 0) {
            pair[0] = static_cast<unsigned char>(carry_);
            pair[1] = data[at++];
            carry_ = -1;
        } else if (at + 1 == bytes.size()) {
            carry_ = data[at];
            break;
        } else {
            pair[0] = data[at];
            pair[1] = data[at + 1];
            at += kUtf16UnitBytes;
        }
        const std::uint32_t unit = utf16Unit(pair, bigEndian_);
        if (unit >= kFirstHighSurrogate && unit < kFirstLowSurrogate) {
            // A second high surrogate replaces the first, which can no longer be paired. 0 can
            // mean none waiting, as high surrogates start at 0xD800.
            if (high_ != 0)
                appendUtf8(out, kReplacementCharacter);
            high_ = unit;
            continue;
        }
        if (unit >= kFirstLowSurrogate && unit < kPastSurrogates) {
            appendUtf8(out, high_ != 0 ? kFirstPairedCharacter + ((high_ - kFirstHighSurrogate) << kSurrogateBits) +
                                             (unit - kFirstLowSurrogate)
                                       : kReplacementCharacter);
            high_ = 0;
            continue;
        }
        if (high_ != 0)
            appendUtf8(out, kReplacementCharacter);
        high_ = 0;
        appendUtf8(out, unit);
    }
}

void Utf16Decoder::finish(std::string& out) {
    // One U+FFFD covers both a waiting surrogate and an odd byte after it.
    if (high_ != 0 || carry_ >= 0)
        appendUtf8(out, kReplacementCharacter);
    high_ = 0;
    carry_ = -1;
}
