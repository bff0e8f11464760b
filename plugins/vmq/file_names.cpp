#include "plugins/vmq/file_names.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <vector>

namespace vmq {

std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool sameNameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string findIgnoringCase(const std::string& folder, const std::string& name) {
    DIR* directory = ::opendir(folder.empty() ? "." : folder.c_str());
    if (directory == nullptr) return "";
    std::vector<std::string> matches;
    while (const dirent* entry = ::readdir(directory)) {
        std::string candidate = entry->d_name;
        if (sameNameIgnoringCase(candidate, name)) matches.push_back(candidate);
    }
    ::closedir(directory);
    if (std::find(matches.begin(), matches.end(), name) != matches.end()) return name;
    if (matches.empty()) return "";
    std::sort(matches.begin(), matches.end());
    return matches.front();
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string extensionOf(const std::string& name) {
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? "" : name.substr(dot + 1);
}

std::string stemOf(const std::string& name) {
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

namespace {

// Upper case when the sample has capitals and no small letters.
bool looksUpperCase(const std::string& sample) {
    bool upper = false;
    for (unsigned char c : sample) {
        if (std::islower(c)) return false;
        if (std::isupper(c)) upper = true;
    }
    return upper;
}

}  // namespace

std::string memoFileNameFor(const std::string& dataFileName, bool foxMemo) {
    std::string folder = folderOf(dataFileName);
    std::string name = nameOf(dataFileName);
    std::string extension = foxMemo ? "fpt" : "dbt";
    std::string wanted = stemOf(name) + "." + extension;
    std::string found = findIgnoringCase(folder, wanted);
    if (!found.empty()) return joinPath(folder, found);
    std::string sample = extensionOf(name).empty() ? stemOf(name) : extensionOf(name);
    if (looksUpperCase(sample)) {
        std::transform(extension.begin(), extension.end(), extension.begin(), ::toupper);
    }
    return joinPath(folder, stemOf(name) + "." + extension);
}

}  // namespace vmq
