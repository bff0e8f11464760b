#include "quillmox/ascii/delimited_record.h"

#include "quillmox/ascii/text_file.h"

namespace {

bool isBlank(char c) { return c == ' ' || (c >= 9 && c <= 13); }

// Reads one value of a line from position; position ends past its separator. False when the value
// ended at the line's end rather than at a separator.
bool nextValue(std::string_view line, std::size_t& position, const DelimitedFormat& format, std::string& value) {
    value.clear();
    auto keep = [&value](char c) {
        if (value.size() < kMaxValueLength) value.push_back(c);
    };
    if (format.delimiter != 0 && position < line.size() && line[position] == format.delimiter) {
        ++position;
        while (position < line.size()) {
            char c = line[position++];
            if (c != format.delimiter) {
                keep(c);
            } else if (position < line.size() && line[position] == format.delimiter) {
                keep(c);
                ++position;
            } else {
                break;
            }
        }
    } else {
        while (position < line.size() && line[position] != format.separator) keep(line[position++]);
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
std::string lastValue(std::string_view rest, char delimiter) {
    if (delimiter != 0 && !rest.empty() && rest.front() == delimiter) {
        rest.remove_prefix(1);
        if (!rest.empty() && rest.back() == delimiter) rest.remove_suffix(1);
        std::string value;
        for (std::size_t i = 0; i < rest.size() && value.size() < kMaxValueLength; ++i) {
            value.push_back(rest[i]);
            if (rest[i] == delimiter && i + 1 < rest.size() && rest[i + 1] == delimiter) ++i;
        }
        return value;
    }
    return std::string(rest.substr(0, kMaxValueLength));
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

std::vector<std::string> splitDelimited(std::string_view line, std::size_t fieldCount, const DelimitedFormat& format) {
    std::vector<std::string> values(fieldCount);
    std::size_t position = 0;
    bool more = true;
    for (std::size_t i = 0; i + 1 < fieldCount && more; ++i) more = nextValue(line, position, format, values[i]);
    if (fieldCount > 0 && more) values.back() = lastValue(line.substr(position), format.delimiter);
    return values;
}

void appendDelimitedValue(std::string& line, std::string_view value, bool enclosed, const DelimitedFormat& format) {
    value = trimBlanks(value);
    if (!enclosed) {
        line += value;
        return;
    }
    line += format.delimiter;
    for (char c : value) {
        if (c == format.delimiter) line += c;
        line += c;
    }
    line += format.delimiter;
}

bool holdsLineBreak(std::string_view text) {
    const char breaks[] = {'\r', '\n', kCtrlZ};
    return text.find_first_of(std::string_view(breaks, sizeof breaks)) != std::string_view::npos;
}

bool delimitedValueRoundTrips(std::string_view value, bool enclosed, const DelimitedFormat& format) {
    value = trimBlanks(value);
    if (holdsLineBreak(value) || value.size() > kMaxValueLength) return false;
    if (format.delimiter != 0 && format.separator == format.delimiter) return false;
    if (enclosed) return true;
    if (value.find(format.separator) != std::string_view::npos) return false;
    return format.delimiter == 0 || value.empty() || value.front() != format.delimiter;
}
