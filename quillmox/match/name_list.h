// The input field names not yet matched while the Match Fields dialog pairs equal names.
#pragma once

#include <list>
#include <optional>
#include <string>

class NameList {
public:
    // Puts a copy of the name at the front.
    void pushFront(const std::string& name);
    // Takes out the first entry from the front equal to the name (letters a to z in either case) and
    // hands back its text; none when there is no such entry.
    std::optional<std::string> takeByName(const std::string& name);
    // The same for an entry written exactly as the name.
    std::optional<std::string> takeExactName(const std::string& name);

private:
    template <typename Equal>
    std::optional<std::string> take(const std::string& name, Equal equal);

    std::list<std::string> names_;
};
