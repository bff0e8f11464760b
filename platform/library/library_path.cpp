// Resolution of a registered library name to a shared object file.
#include "platform/file/name_match.h"
#include "platform/library/library.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kLibraryPathVariable = "FERNWICK_LIBPATH";
constexpr const char* kInstalledLibraryFolder = "../lib/fernwick";
constexpr const char* kWindowsExtension = ".dll";
constexpr const char* kHostExtension = ".so";

std::string executableFolder() {
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return {};
    std::string exe(path, static_cast<std::size_t>(n));
    return exe.substr(0, exe.rfind('/'));
}

// The host file name for a registered name: .DLL (any case) becomes .so, a name without an
// extension gets .so, any other extension stays.
std::string hostFileName(const std::string& name) {
    std::size_t slash = name.rfind('/');
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + kHostExtension;
    if (equalIgnoringCase(name.substr(dot), kWindowsExtension)) return name.substr(0, dot) + kHostExtension;
    return name;
}

std::vector<std::string> searchFolders() {
    std::vector<std::string> folders;
    if (const char* list = getenv(kLibraryPathVariable)) {
        std::string rest = list;
        std::size_t start = 0;
        while (start <= rest.size()) {
            std::size_t end = rest.find(':', start);
            if (end == std::string::npos) end = rest.size();
            if (end > start) folders.push_back(rest.substr(start, end - start));  // empty entries skipped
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
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

}  // namespace

std::string resolveLibraryPath(const char* name) {
    if (!name || !name[0]) return {};
    const std::string given = hostFileName(name);
    const std::size_t slash = given.rfind('/');
    const std::string fileName = slash == std::string::npos ? given : given.substr(slash + 1);
    if (fileName.empty() || fileName.size() >= static_cast<std::size_t>(NAME_MAX)) return {};

    // A name with a folder part is tried where it says; a bare name is never looked up in the
    // current directory, so a file there cannot stand in for a registered library.
    if (slash != std::string::npos) {
        std::string found = findFileIgnoringCase(slash == 0 ? "/" : given.substr(0, slash), fileName);
        if (!found.empty()) return absolute(found);
    }
    for (const std::string& folder : searchFolders()) {
        std::string found = findFileIgnoringCase(folder, fileName);
        if (!found.empty()) return absolute(found);
    }
    return {};
}
