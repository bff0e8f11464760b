// The values of one delimited record and the text of its line.
//
// A value is enclosed in the delimiter (unless the delimiter is 0 or the field is numeric and only
// character fields are enclosed); a delimiter inside an enclosed value is written doubled and read
// back as one. Reading never leaves the line: a line with fewer values than fields gives empty values
// to the rest, an unclosed delimiter runs to the line's end, and the last field takes the rest of the
// line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The longest value kept when reading; the rest of a longer value is skipped.
constexpr std::size_t kMaxValueLength = 2047;

struct DelimitedFormat {
    char separator;
    char delimiter;  // 0: none
};

// Trims white space (space and codes 9 to 13) from both ends.
std::string_view trimBlanks(std::string_view text);

// The number of values in the line: the separators outside enclosed values, plus one.
std::size_t countDelimitedValues(std::string_view line, const DelimitedFormat& format);
// The line's values for fieldCount fields.
std::vector<std::string> splitDelimited(std::string_view line, std::size_t fieldCount, const DelimitedFormat& format);
// The same into values, one for each of its elements, reusing their room.
void splitDelimited(std::string_view line, const DelimitedFormat& format, std::vector<std::string>& values);

// Appends the value, trimmed, enclosed when asked.
void appendDelimitedValue(std::string& line, std::string_view value, bool enclosed, const DelimitedFormat& format);
// True when the value, written as appendDelimitedValue writes it, reads back the same (white space
// around it aside). Nothing does when the separator is the delimiter.
bool delimitedValueRoundTrips(std::string_view value, bool enclosed, const DelimitedFormat& format);
// True when the text holds a character that a text line cannot carry (CR, LF, Ctrl-Z).
bool holdsLineBreak(std::string_view text);
