// UTF-16 text, as spreadsheets save "Unicode text": its byte order marks, and its characters to and
// from UTF-8, in which the programs read and write it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr std::string_view kUtf16LittleMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigMark = "\xFE\xFF";
constexpr std::size_t kUtf16UnitBytes = 2;

// Appends the UTF-8 text in UTF-16 of the byte order; bytes that make no character become U+FFFD.
void appendUtf16(std::string& out, std::string_view utf8, bool bigEndian);

// The UTF-16 unit of the byte order the two bytes make.
inline std::uint32_t utf16Unit(const unsigned char* bytes, bool bigEndian) {
    return bigEndian ? static_cast<std::uint32_t>(bytes[0] << 8 | bytes[1])
                     : static_cast<std::uint32_t>(bytes[1] << 8 | bytes[0]);
}

// Reads UTF-16 given in pieces into UTF-8: a unit or a surrogate pair a piece cuts off waits for the
// next piece; a unit left alone (half a pair, an odd last byte) becomes U+FFFD.
class Utf16Decoder {
public:
    explicit Utf16Decoder(bool bigEndian) : bigEndian_(bigEndian) {}
    void decode(std::string_view bytes, std::string& out);
    // The end of the text: what waits is U+FFFD.
    void finish(std::string& out);

private:
    bool bigEndian_;
    std::uint32_t high_ = 0;  // a high surrogate waiting for its low one
    int carry_ = -1;          // a byte waiting for its unit's other one
};
