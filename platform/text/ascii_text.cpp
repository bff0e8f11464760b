#include "platform/text/ascii_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::uint64_t kEightSpaces = 0x2020202020202020;

bool eightSpacesAt(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word == kEightSpaces;
}

bool isBlank(char c, std::string_view blanks) { return blanks.find(c) != std::string_view::npos; }

char foldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string_view trimBlanks(std::string_view text, std::string_view blanks) {
    if (isBlank(' ', blanks)) {
        while (text.size() >= sizeof kEightSpaces && eightSpacesAt(text.data())) text.remove_prefix(sizeof kEightSpaces);
    }
    while (!text.empty() && isBlank(text.front(), blanks)) text.remove_prefix(1);
    if (isBlank(' ', blanks)) {
        while (text.size() >= sizeof kEightSpaces && eightSpacesAt(text.data() + text.size() - sizeof kEightSpaces))
            text.remove_suffix(sizeof kEightSpaces);
    }
    while (!text.empty() && isBlank(text.back(), blanks)) text.remove_suffix(1);
    return text;
}

int copyIntoBuffer(std::string_view text, char* out, int size) {
    if (out == nullptr || size <= 0) return 0;
    const std::size_t count = std::min(text.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(out, text.data(), count);
    out[count] = '\0';
    return static_cast<int>(count);
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldCase(a[i]) != foldCase(b[i])) return false;
    return true;
}
