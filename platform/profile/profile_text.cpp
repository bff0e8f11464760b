#include "platform/profile/profile_text.h"

#include "platform/text/ascii_text.h"

namespace {

constexpr char kCommentMark = ';';

// Section names, keys and values are taken without the spaces and tabs around them.
std::string trimmed(std::string_view text) { return std::string(trimBlanks(text, kSpacesAndTabs)); }

bool hasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// A name as the index holds it: letters a to z in capitals, as names compare.
std::string folded(std::string_view name) {
    std::string text(name);
    for (char& c : text)
        c = upperAscii(c);
    return text;
}

// Drops the index when an edit is done, whatever it changed.
class IndexDrop {
public:
    explicit IndexDrop(bool& indexed) : indexed_(indexed) {}
    ~IndexDrop() { indexed_ = false; }
    IndexDrop(const IndexDrop&) = delete;
    IndexDrop& operator=(const IndexDrop&) = delete;

private:
    bool& indexed_;
};

std::string keyEntry(const std::string& foldedSection, std::string_view key) {
    return foldedSection + '\n' + folded(key);
}

}  // namespace

// Both "a\nb" and "a\nb\n" give two lines, and an empty content gives none. One CR LF anywhere
// sets the ending for the whole text, since the endings of single lines are not kept.
ProfileText::ProfileText(const std::string& content) {
    std::size_t start = 0;
    if (content.find("\r\n") != std::string::npos)
        lineEnd_ = "\r\n";
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string text = content.substr(start, end - start);
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        lines_.push_back(parse(text));
        start = end + 1;
    }
}

ProfileText::Line ProfileText::parse(const std::string& text) {
    Line line;
    line.text = text;
    std::string body = trimmed(text);
    if (body.empty() || body[0] == kCommentMark)
        return line;
    if (body[0] == '[') {
        std::size_t close = body.find(']');
        line.isSection = true;
        // In "[ a ]" the bracket closes at index 4, so three characters from index 1 are taken and
        // trimmed to "a". Without a closing bracket the rest of the line is the name.
        line.name = trimmed(body.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        return line;
    }
    // Searched in the untrimmed text, because valueStart is an index into line.text: "  a = 1" has
    // its "=" at 4 and its value from 5.
    std::size_t equals = text.find('=');
    if (equals != std::string::npos) {
        line.name = trimmed(text.substr(0, equals));
        line.valueStart = equals + 1;
    }
    return line;
}

void ProfileText::buildIndex() const {
    if (indexed_)
        return;
    sectionLines_.clear();
    keyLines_.clear();
    bool firstOfItsName = false;
    std::string section;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.isSection) {
            section = folded(line.name);
            firstOfItsName = sectionLines_.emplace(section, i).second;
        } else if (firstOfItsName && line.valueStart != std::string::npos) {
            keyLines_.emplace(keyEntry(section, line.name), i);
        }
    }
    indexed_ = true;
}

std::size_t ProfileText::findSection(const std::string& section, std::size_t& end) const {
    buildIndex();
    const auto found = sectionLines_.find(folded(section));
    if (found == sectionLines_.end())
        return std::string::npos;
    end = found->second + 1;
    while (end < lines_.size() && !lines_[end].isSection)
        ++end;
    return found->second;
}

std::size_t ProfileText::findKey(std::size_t sectionLine, std::size_t end, const std::string& key) const {
    for (std::size_t i = sectionLine + 1; i < end; ++i)
        if (lines_[i].valueStart != std::string::npos && equalIgnoringAsciiCase(lines_[i].name, key))
            return i;
    return std::string::npos;
}

std::optional<std::string> ProfileText::value(const std::string& section, const std::string& key) const {
    buildIndex();
    const auto found = keyLines_.find(keyEntry(folded(section), key));
    if (found == keyLines_.end())
        return std::nullopt;
    const std::size_t line = found->second;
    std::string text = trimmed(lines_[line].text.substr(lines_[line].valueStart));
    if (text.size() >= 2 && (text[0] == '"' || text[0] == '\'') && text.back() == text[0])
        text = text.substr(1, text.size() - 2);
    return text;
}

std::vector<std::string> ProfileText::names(const std::string* section) const {
    std::vector<std::string> result;
    if (!section) {
        for (const Line& line : lines_)
            if (line.isSection)
                result.push_back(line.name);
        return result;
    }
    std::size_t end = 0;
    std::size_t header = findSection(*section, end);
    if (header == std::string::npos)
        return result;
    for (std::size_t i = header + 1; i < end; ++i)
        if (lines_[i].valueStart != std::string::npos)
            result.push_back(lines_[i].name);
    return result;
}

void ProfileText::setValue(const std::string& section, const std::string& key, const std::string& value) {
    const IndexDrop drop(indexed_);
    std::size_t end = 0;
    std::size_t header = findSection(section, end);
    if (header == std::string::npos) {
        if (!lines_.empty() && !trimmed(lines_.back().text).empty())
            lines_.push_back(parse(""));
        lines_.push_back(parse("[" + section + "]"));
        lines_.push_back(parse(key + "=" + value));
        return;
    }
    std::size_t line = findKey(header, end, key);
    if (line != std::string::npos) {
        const std::string& old = lines_[line].text;
        lines_[line] = parse(old.substr(0, old.find('=') + 1) + value);
        return;
    }
    std::size_t at = end;  // after the section's last line that is not blank
    while (at > header + 1 && trimmed(lines_[at - 1].text).empty())
        --at;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), parse(key + "=" + value));
}

void ProfileText::removeKey(const std::string& section, const std::string& key) {
    const IndexDrop drop(indexed_);
    std::size_t end = 0;
    std::size_t header = findSection(section, end);
    if (header == std::string::npos)
        return;
    std::size_t line = findKey(header, end, key);
    if (line != std::string::npos)
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(line));
}

void ProfileText::removeSection(const std::string& section) {
    const IndexDrop drop(indexed_);
    std::size_t end = 0;
    std::size_t header = findSection(section, end);
    if (header == std::string::npos)
        return;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(header),
                 lines_.begin() + static_cast<std::ptrdiff_t>(end));
}

std::string ProfileText::text() const {
    std::string out;
    for (const Line& line : lines_)
        out += line.text + lineEnd_;
    return out;
}

bool ProfileText::writable(const std::string& section, const std::string* key, const std::string* value) {
    if (hasLineBreak(section) || section.find(']') != std::string::npos || trimmed(section).empty())
        return false;
    if (key) {
        // The first character is tested after trimming because parse does the same: a key of "
        // ;a" would be read back as a comment.
        std::string name = trimmed(*key);
        if (name.empty() || hasLineBreak(*key) || key->find('=') != std::string::npos || name[0] == '[' ||
            name[0] == kCommentMark)
            return false;
    }
    return !value || !hasLineBreak(*value);
}
