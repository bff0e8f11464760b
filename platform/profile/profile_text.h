// The content of a profile (INI) file as lines, read and edited with the profile rules.
//
// "[name]" lines open sections; "key=value" lines inside a section hold values; lines starting
// with ';' and any other lines are kept as they are. Section and key names compare ignoring ASCII
// case; names and values are trimmed of blanks and tabs, and a value enclosed in matching quotes
// loses them when read. The first section of a name and the first key of a name within it count.
// Edits change only the lines they concern; every line is written with the file's line ending
// (CR LF when the file has one, else LF).
//
// Reading the content and looking values up take time linear in its size: the first lookup indexes
// every section and key once, so that reading each of a section's thousands of keys does not walk
// the file again.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class ProfileText {
public:
    explicit ProfileText(const std::string& content);

    std::optional<std::string> value(const std::string& section, const std::string& key) const;
    // The key names of a section, in file order; the section names when section is null.
    std::vector<std::string> names(const std::string* section) const;

    // Sets key to value, adding the key at the end of its section or the section at the end of the
    // file when missing.
    void setValue(const std::string& section, const std::string& key, const std::string& value);
    void removeKey(const std::string& section, const std::string& key);
    void removeSection(const std::string& section);

    std::string text() const;

    // True when section, key and value can be written without changing the file's structure: no
    // line breaks anywhere, no ']' in a section name, no '=' in a key and no key that would read
    // as a section or a comment.
    static bool writable(const std::string& section, const std::string* key, const std::string* value);

private:
    struct Line {
        std::string text;  // without its line ending
        bool isSection = false;
        std::string name;                            // the section or key name, trimmed
        std::size_t valueStart = std::string::npos;  // where a key line's value begins
    };

    static Line parse(const std::string& text);
    // The index of the section header line, or npos; end receives the index after the section.
    std::size_t findSection(const std::string& section, std::size_t& end) const;
    std::size_t findKey(std::size_t sectionLine, std::size_t end, const std::string& key) const;

    // Indexes the first section of each name and the first key of each name within it; an edit
    // drops the index and the next lookup makes it again.
    void buildIndex() const;

    std::vector<Line> lines_;
    std::string lineEnd_ = "\n";
    // By name in capitals: a section's header line, and a key's line under its section's name and
    // a line break.
    mutable std::unordered_map<std::string, std::size_t> sectionLines_;
    mutable std::unordered_map<std::string, std::size_t> keyLines_;
    mutable bool indexed_ = false;
};
