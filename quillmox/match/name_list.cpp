#include "quillmox/match/name_list.h"

#include <algorithm>

namespace {

char lowerLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool namesEqualIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerLetter(x) == lowerLetter(y); });
}

void NameList::pushFront(const std::string& name) { names_.push_front(name); }

template <typename Equal>
std::optional<std::string> NameList::take(const std::string& name, Equal equal) {
    auto found = std::find_if(names_.begin(), names_.end(), [&](const std::string& entry) { return equal(entry, name); });
    if (found == names_.end()) return std::nullopt;
    std::string text = std::move(*found);
    names_.erase(found);
    return text;
}

std::optional<std::string> NameList::takeByName(const std::string& name) { return take(name, namesEqualIgnoringCase); }

std::optional<std::string> NameList::takeExactName(const std::string& name) {
    return take(name, [](const std::string& a, const std::string& b) { return a == b; });
}
