// Byte texts as the platform handles them: blanks trimmed from both ends, words split at white space,
// names compared without regard to ASCII case, and texts copied into a caller's buffer.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// The blanks a caller trims: spaces only; spaces and tabs; and all white space (space and codes 9 to
// 13).
constexpr std::string_view kSpaces = " ";
constexpr std::string_view kSpacesAndTabs = " \t";
constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";

// True for white space: space and codes 9 to 13.
constexpr bool isWhiteSpace(char c) { return c == ' ' || (c >= 9 && c <= 13); }

// The part of text without the blanks at its ends (a view into text). Long runs of spaces, as in
// values padded to their width, are passed over a word at a time.
std::string_view trimBlanks(std::string_view text, std::string_view blanks);
// The same for all white space, as trimBlanks(text, kWhiteSpace) and faster: values are trimmed so
// for every record a run writes, inline. The spaces that pad a value are passed over a word at a
// time, the first byte that is none found in the word.
inline std::string_view trimBlanks(std::string_view text) {
    constexpr std::uint64_t kEightSpaces = 0x2020202020202020;
    constexpr std::size_t kWord = sizeof kEightSpaces;
    // In memory order the first byte is the lowest of a little-endian word, the highest of a
    // big-endian one.
    constexpr bool lowFirst = std::endian::native == std::endian::little;
    const char* first = text.data();
    const char* last = first + text.size();
    for (std::uint64_t word; last - first >= static_cast<std::ptrdiff_t>(kWord); last -= kWord) {
        std::memcpy(&word, last - kWord, kWord);
        if (const std::uint64_t others = word ^ kEightSpaces; others != 0) {
            last -= (lowFirst ? std::countl_zero(others) : std::countr_zero(others)) / 8;
            break;
        }
    }
    while (last != first && isWhiteSpace(last[-1]))
        --last;
    for (std::uint64_t word; last - first >= static_cast<std::ptrdiff_t>(kWord); first += kWord) {
        std::memcpy(&word, first, kWord);
        if (const std::uint64_t others = word ^ kEightSpaces; others != 0) {
            first += (lowFirst ? std::countr_zero(others) : std::countl_zero(others)) / 8;
            break;
        }
    }
    while (first != last && isWhiteSpace(*first))
        ++first;
    return {first, static_cast<std::size_t>(last - first)};
}

// The next word of text (a view into it) after the white space at position, which moves to the end of
// the word; empty when none is left.
std::string_view nextWord(std::string_view text, std::size_t& position);

// The capital of an ASCII small letter; any other byte as it is, whatever the locale.
constexpr char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
// The small letter of an ASCII capital; any other byte as it is.
constexpr char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// True when a and b are equal ignoring ASCII case.
bool equalIgnoringAsciiCase(std::string_view a, std::string_view b);

// Copies text into out, a buffer of size bytes, as the platform's text getters do: at most size - 1
// bytes and a zero after them. Returns the bytes copied; 0, with nothing written, for a null buffer
// or a size below 1.
int copyIntoBuffer(std::string_view text, char* out, int size);
