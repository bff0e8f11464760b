#include "platform/text/ascii_text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::uint64_t kEightSpaces = 0x2020202020202020;

// How many of the eight bytes at bytes are spaces before the first that is not one, counting from
// the start (fromEnd false) or from the end.
std::size_t spacesIn(const char* bytes, bool fromEnd) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    const std::uint64_t others = word ^ kEightSpaces;  // zero bytes where the spaces are
    if (others == 0)
        return sizeof word;
    // In memory order the first byte is the lowest of a little-endian word, the highest of a
    // big-endian one.
    const bool lowFirst = std::endian::native == std::endian::little;
    const int zeroBits = lowFirst != fromEnd ? std::countr_zero(others) : std::countl_zero(others);
    return static_cast<std::size_t>(zeroBits) / 8;
}

bool isBlank(char c, std::string_view blanks) { return blanks.find(c) != std::string_view::npos; }

char foldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The text without the bytes at its ends that isBlank holds blank; spaces among them are
// passed over a word at a time.
template <class IsBlank>
std::string_view trim(std::string_view text, bool spaces, IsBlank isBlank) {
    // Most texts have nothing to trim at either end.
    if (text.empty() || (!isBlank(text.front()) && !isBlank(text.back())))
        return text;
    constexpr std::size_t kWord = sizeof kEightSpaces;
    if (spaces) {
        for (std::size_t found = kWord; found == kWord && text.size() >= kWord;) {
            found = spacesIn(text.data(), false);
            text.remove_prefix(found);
        }
    }
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    if (spaces) {
        for (std::size_t found = kWord; found == kWord && text.size() >= kWord;) {
            found = spacesIn(text.data() + text.size() - kWord, true);
            text.remove_suffix(found);
        }
    }
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

}  // namespace

std::string_view trimBlanks(std::string_view text, std::string_view blanks) {
    // Spaces alone, as the driver trims every value it stores, are told without a search.
    if (blanks == kSpaces)
        return trim(text, true, [](char c) { return c == ' '; });
    return trim(text, isBlank(' ', blanks), [blanks](char c) { return isBlank(c, blanks); });
}

int copyIntoBuffer(std::string_view text, char* out, int size) {
    if (out == nullptr || size <= 0)
        return 0;
    const std::size_t count = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(out, text.data(), count);
    out[count] = '\0';
    return static_cast<int>(count);
}

std::string_view nextWord(std::string_view text, std::size_t& position) {
    while (position < text.size() && isWhiteSpace(text[position]))
        ++position;
    const std::size_t start = position;
    while (position < text.size() && !isWhiteSpace(text[position]))
        ++position;
    return text.substr(start, position - start);
}

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldCase(a[i]) != foldCase(b[i]))
            return false;
    return true;
}
