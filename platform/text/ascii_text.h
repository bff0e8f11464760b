// Byte texts as the platform handles them: blanks trimmed from both ends, words split at white space,
// names compared without regard to ASCII case, and texts copied into a caller's buffer.
#pragma once

#include <cstddef>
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
// for every record a run writes.
std::string_view trimBlanks(std::string_view text);

// The next word of text (a view into it) after the white space at position, which moves to the end of
// the word; empty when none is left.
std::string_view nextWord(std::string_view text, std::size_t& position);

// The capital of an ASCII small letter; any other byte as it is, whatever the locale.
constexpr char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// True when a and b are equal ignoring ASCII case.
bool equalIgnoringAsciiCase(std::string_view a, std::string_view b);

// Copies text into out, a buffer of size bytes, as the platform's text getters do: at most size - 1
// bytes and a zero after them. Returns the bytes copied; 0, with nothing written, for a null buffer
// or a size below 1.
int copyIntoBuffer(std::string_view text, char* out, int size);
