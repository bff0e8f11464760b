// Resolution of a registered library name to a shared object file.
#include "platform/file/file_system.h"
#include "platform/file/name_match.h"
#include "platform/library/library.h"
#include "platform/path/path_name.h"
#include "platform/text/ascii_text.h"

#include <climits>
#include <cstdlib>
#include <vector>

namespace {

constexpr const char* kLibraryPathVariable = "FERNWICK_LIBPATH";
constexpr const char* kInstalledLibraryFolder = "../lib/fernwick";
constexpr const char* kWindowsExtension = ".dll";
constexpr const char* kHostExtension = ".so";

std::string executableFolder() {
    const std::string path = linkTarget("/proc/self/exe");
    return path.empty() ? std::string() : folderOf(path);
}

// The host file name for a registered name: .DLL (any case) becomes .so, a name without an
// extension gets .so, any other extension stays.
std::string hostFileName(const std::string& name) {
    const std::string extension = extensionOf(name);
    if (extension.empty())
        return name + kHostExtension;
    if (equalIgnoringAsciiCase(extension, kWindowsExtension))
        return withoutExtension(name) + kHostExtension;
    return name;
}

std::vector<std::string> searchFolders() {
    std::vector<std::string> folders;
    if (const char* list = getenv(kLibraryPathVariable)) {
        std::string rest = list;
        std::size_t start = 0;
        while (start <= rest.size()) {
            std::size_t end = rest.find(':', start);
            if (end == std::string::npos)
                end = rest.size();
            if (end > start)
                folders.push_back(rest.substr(start, end - start));  // empty entries skipped
            start = end + 1;
        }
    }
    std::string beside = executableFolder();
    if (!beside.empty()) {
        folders.push_back(beside);
        folders.push_back(beside + "/" + kInstalledLibraryFolder);
    }
    return folders;
}

std::string absolute(const std::string& path) {
    const std::string resolved = resolvedPath(path);
    return resolved.empty() ? path : resolved;
}

}  // namespace

std::string resolveLibraryPath(const char* name) {
    if (!name || !name[0])
        return {};
    const std::string given = hostFileName(name);
    const std::string folder = folderOf(given);
    const std::string fileName = nameOf(given);
    if (fileName.empty() || fileName.size() >= static_cast<std::size_t>(NAME_MAX))
        return {};

    // A name with a folder part is tried where it says; a bare name is never looked up in the
    // current directory, so a file there cannot stand in for a registered library.
    if (!folder.empty()) {
        std::string found = findFileIgnoringCase(folder, fileName);
        if (!found.empty())
            return absolute(found);
    }
    for (const std::string& searched : searchFolders()) {
        std::string found = findFileIgnoringCase(searched, fileName);
        if (!found.empty())
            return absolute(found);
    }
    return {};
}
