#include "raskovel/structure_file_name.h"

#include "raskovel/legacy_formats.h"

#include <algorithm>
#include <vector>

namespace {

bool hasDrive(const std::string& name) { return name.size() >= 2 && name[1] == ':'; }

bool isSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string structureFileName(const char* entryName) {
    std::string name(entryName);
    name.erase(0, std::min(name.find_first_not_of(' '), name.size()));

    std::size_t fileStart = hasDrive(name) ? 2 : 0;
    for (std::size_t i = fileStart; i < name.size(); ++i) {
        if (isSeparator(name[i])) {
            fileStart = i + 1;
        }
    }
    std::string base = name.substr(fileStart);
    const std::size_t dot = base.rfind('.');
    if (dot != std::string::npos) {
        base.erase(dot);
    }
    if (base.size() > kStructureBaseNameLength) {
        base.resize(kStructureBaseNameLength);
    }
    return name.substr(0, fileStart) + base + kStructureExtension;
}

bool folderRelativeName(const std::string& structureName, std::string& relative) {
    std::string name = hasDrive(structureName) ? structureName.substr(2) : structureName;
    if (name.empty() || isSeparator(name[0])) {
        return false;
    }
    std::vector<std::string> parts;
    std::string part;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && !isSeparator(name[i])) {
            part += name[i];
            continue;
        }
        if (part == "..") {
            if (parts.empty()) {
                return false;
            }
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        part.clear();
    }
    if (parts.empty()) {
        return false;
    }
    relative.clear();
    for (const std::string& p : parts) {
        relative += (relative.empty() ? "" : "/") + p;
    }
    return true;
}
