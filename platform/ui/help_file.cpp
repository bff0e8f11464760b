// Finding help files by name.
#include "platform/ui/help_file.h"

#include "platform/file/file_system.h"
#include "platform/file/name_match.h"
#include "platform/path/path_name.h"
#include "platform/ui/window_store.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr const char* kHelpPathVariable = "FERNWICK_HELPPATH";
constexpr const char* kSharedHelpFolder = "../share/fernwick";

std::vector<std::string> searchFolders() {
    std::vector<std::string> folders;
    if (const char* list = std::getenv(kHelpPathVariable)) {
        std::string text = list;
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find(':', start);
            if (end == std::string::npos) {
                end = text.size();
            }
            if (end > start) {
                folders.emplace_back(text.substr(start, end - start));
            }
            start = end + 1;
        }
    }
    const std::string executable = linkTarget("/proc/self/exe");
    if (!executable.empty()) {
        folders.push_back(folderOf(executable));
        folders.push_back(joinPath(folderOf(executable), kSharedHelpFolder));
    }
    return folders;
}

}  // namespace

std::string resolveHelpFile(const std::string& name) {
    if (name.empty()) {
        return {};
    }
    if (isRegularFile(name)) {
        return name;
    }
    const std::string fileName = nameOf(name);
    for (const std::string& folder : searchFolders()) {
        for (const std::string& entry : namesInFolder(folder)) {
            std::string path = joinPath(folder, entry);
            if (equalIgnoringCase(entry, fileName) && isRegularFile(path)) {
                return path;
            }
        }
    }
    return {};
}
