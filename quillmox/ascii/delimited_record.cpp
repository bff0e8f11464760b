#include "quillmox/ascii/delimited_record.h"

#include "quillmox/ascii/text_file.h"

#include <algorithm>
#include <cstring>

namespace {

bool isBlank(char c) { return c == ' ' || (c >= 9 && c <= 13); }

// Appends text to value, as far as kMaxValueLength allows.
void keep(std::string& value, std::string_view text) {
    if (value.size() < kMaxValueLength) value.append(text.substr(0, kMaxValueLength - value.size()));
}

// Reads one value of a line from position; position ends past its separator. False when the value
// ended at the line's end rather than at a separator.
bool nextValue(std::string_view line, std::size_t& position, const DelimitedFormat& format, std::string& value) {
    value.clear();
    if (format.delimiter != 0 && position < line.size() && line[position] == format.delimiter) {
        ++position;
        for (;;) {
            const std::size_t close = line.find(format.delimiter, position);
            if (close == std::string_view::npos) {
                keep(value, line.substr(position));
                position = line.size();
                break;
            }
            keep(value, line.substr(position, close - position));
            position = close + 1;
            if (position >= line.size() || line[position] != format.delimiter) break;
            keep(value, line.substr(position, 1));  // a doubled delimiter stands for one
            ++position;
        }
    } else {
        const std::size_t end = std::min(line.find(format.separator, position), line.size());
        keep(value, line.substr(position, end - position));
        position = end;
    }
    std::size_t separator = line.find(format.separator, position);
    if (separator == std::string_view::npos) {
        position = line.size();
        return false;
    }
    position = separator + 1;
    return true;
}

// The last field's value: the rest of the line, without its enclosing delimiters.
void lastValue(std::string_view rest, char delimiter, std::string& value) {
    value.clear();
    if (delimiter != 0 && !rest.empty() && rest.front() == delimiter) {
        rest.remove_prefix(1);
        if (!rest.empty() && rest.back() == delimiter) rest.remove_suffix(1);
        for (std::size_t i = 0; i < rest.size() && value.size() < kMaxValueLength; ++i) {
            value.push_back(rest[i]);
            if (rest[i] == delimiter && i + 1 < rest.size() && rest[i + 1] == delimiter) ++i;
        }
        return;
    }
    value.assign(rest.substr(0, kMaxValueLength));
}

}  // namespace

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::size_t countDelimitedValues(std::string_view line, const DelimitedFormat& format) {
    std::size_t count = 1;
    std::size_t position = 0;
    std::string value;
    while (nextValue(line, position, format, value)) ++count;
    return count;
}

void splitDelimited(std::string_view line, const DelimitedFormat& format, std::vector<std::string>& values) {
    for (std::string& value : values) value.clear();
    std::size_t position = 0;
    bool more = true;
    for (std::size_t i = 0; i + 1 < values.size() && more; ++i) more = nextValue(line, position, format, values[i]);
    if (!values.empty() && more) lastValue(line.substr(position), format.delimiter, values.back());
}

std::vector<std::string> splitDelimited(std::string_view line, std::size_t fieldCount, const DelimitedFormat& format) {
    std::vector<std::string> values(fieldCount);
    splitDelimited(line, format, values);
    return values;
}

void appendDelimitedValue(std::string& line, std::string_view value, bool enclosed, const DelimitedFormat& format) {
    value = trimBlanks(value);
    if (!enclosed) {
        line += value;
        return;
    }
    line += format.delimiter;
    // Each delimiter inside is doubled: the run up to and with it, then it once more.
    for (std::size_t at = 0; at < value.size();) {
        const std::size_t found = value.find(format.delimiter, at);
        if (found == std::string_view::npos) {
            line.append(value.substr(at));
            break;
        }
        line.append(value.substr(at, found + 1 - at));
        line += format.delimiter;
        at = found + 1;
    }
    line += format.delimiter;
}

bool holdsLineBreak(std::string_view text) {
    for (char stop : {'\r', '\n', kCtrlZ})
        if (std::memchr(text.data(), stop, text.size()) != nullptr) return true;
    return false;
}

bool delimitedValueRoundTrips(std::string_view value, bool enclosed, const DelimitedFormat& format) {
    value = trimBlanks(value);
    if (holdsLineBreak(value) || value.size() > kMaxValueLength) return false;
    if (format.delimiter != 0 && format.separator == format.delimiter) return false;
    if (enclosed) return true;
    if (value.find(format.separator) != std::string_view::npos) return false;
    return format.delimiter == 0 || value.empty() || value.front() != format.delimiter;
}
