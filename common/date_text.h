// Date digits and blank trimming.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kDateDigitsSize = 9;  // eight digits and the terminator, for a year of at most 4 digits

// Writes "%04d%02d%02d" of the three numbers, unchanged (no range test, no calendar rule), into out
// of size bytes; a text that would not fit is cut at the buffer's end.
void formatDateDigits(char* out, std::size_t size, std::int16_t year, std::int16_t month, std::int16_t day);
// Removes trailing blanks in place (a text of blanks only becomes empty); returns text.
char* trimTrailingBlanks(char* text);
