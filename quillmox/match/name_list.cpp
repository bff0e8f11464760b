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

std::optional<std::string> NameList::takeByName(const std::string& name) {
    auto found = std::find_if(names_.begin(), names_.end(),
                              [&name](const std::string& entry) { return namesEqualIgnoringCase(entry, name); });
    if (found == names_.end()) return std::nullopt;
    std::string text = std::move(*found);
    names_.erase(found);
    return text;
}
