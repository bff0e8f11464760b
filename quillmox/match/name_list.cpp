#include "quillmox/match/name_list.h"

#include "platform/text/ascii_text.h"

#include <algorithm>

void NameList::pushFront(const std::string& name) { names_.push_front(name); }

template <typename Equal>
std::optional<std::string> NameList::take(const std::string& name, Equal equal) {
    auto found =
        std::find_if(names_.begin(), names_.end(), [&](const std::string& entry) { return equal(entry, name); });
    if (found == names_.end())
        return std::nullopt;
    std::string text = std::move(*found);
    names_.erase(found);
    return text;
}

std::optional<std::string> NameList::takeByName(const std::string& name) {
    return take(name, [](const std::string& a, const std::string& b) { return equalIgnoringAsciiCase(a, b); });
}

std::optional<std::string> NameList::takeExactName(const std::string& name) {
    return take(name, [](const std::string& a, const std::string& b) { return a == b; });
}
