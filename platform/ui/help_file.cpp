// Finding help files by name.
#include "platform/ui/help_file.h"

#include "platform/ui/window_store.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kHelpPathVariable = "FERNWICK_HELPPATH";
constexpr const char* kSharedHelpFolder = "../share/fernwick";

std::vector<fs::path> searchFolders() {
    std::vector<fs::path> folders;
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
    std::error_code error;
    fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        folders.push_back(executable.parent_path());
        folders.push_back(executable.parent_path() / kSharedHelpFolder);
    }
    return folders;
}

}  // namespace

std::string resolveHelpFile(const std::string& name) {
    if (name.empty()) {
        return {};
    }
    std::error_code error;
    if (fs::is_regular_file(name, error)) {
        return name;
    }
    const std::string fileName = fs::path(name).filename().string();
    for (const fs::path& folder : searchFolders()) {
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            if (equalIgnoringCase(it->path().filename().string(), fileName) && it->is_regular_file(error)) {
                return it->path().string();
            }
        }
        error.clear();
    }
    return {};
}
