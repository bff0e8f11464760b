#include "platform/ui/fltk/file_filter.h"

#include <cctype>
#include <cstring>

std::vector<FileFilter> parseFilterPairs(const char* filterList)
{
    std::vector<FileFilter> filters;
    if (filterList == nullptr) {
        return filters;
    }
    const char* p = filterList;
    while (*p != '\0') {
        FileFilter filter;
        filter.name = p;
        p += filter.name.size() + 1;
        if (*p == '\0') {
            break;
        }
        filter.pattern = p;
        p += filter.pattern.size() + 1;
        filters.push_back(std::move(filter));
    }
    return filters;
}

namespace {

// One pattern with each letter matched in either case.
std::string caseless(const std::string& pattern)
{
    if (pattern == "*.*") {
        return "*";
    }
    std::string out;
    for (char c : pattern) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalpha(u)) {
            out += '[';
            out += static_cast<char>(std::tolower(u));
            out += static_cast<char>(std::toupper(u));
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string fltkPattern(const std::string& pattern)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= pattern.size()) {
        std::size_t end = pattern.find(';', start);
        if (end == std::string::npos) {
            end = pattern.size();
        }
        const std::string part = trimmed(pattern.substr(start, end - start));
        if (!part.empty()) {
            parts.push_back(caseless(part));
        }
        start = end + 1;
    }
    if (parts.empty()) {
        return "*";
    }
    if (parts.size() == 1) {
        return parts.front();
    }
    std::string out = "{";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        out += (i == 0 ? "" : ",") + parts[i];
    }
    return out + "}";
}
