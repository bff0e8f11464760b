#include "platform/file/atomic_file.h"

#include "platform/file/descriptor_io.h"
#include "platform/path/path_name.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kTempNameAttempts = 100;

// The file a path stands for: the target of a symbolic link, the path itself otherwise.
std::string targetOf(const std::string& path) {
    char resolved[PATH_MAX];
    struct stat info {};
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) && realpath(path.c_str(), resolved))
        return resolved;
    return path;
}

}  // namespace

bool replaceFileAtomically(const std::string& path, const std::string& content) {
    const std::string target = targetOf(path);
    struct stat old {};
    const bool hadFile = stat(target.c_str(), &old) == 0;

    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < kTempNameAttempts && fd < 0; ++attempt) {
        temp = target + ".new" + std::to_string(getpid()) + "_" + std::to_string(attempt);
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    bool ok = writeAllAt(fd, content.data(), content.size(), 0) && (!hadFile || fchmod(fd, old.st_mode & 07777) == 0) &&
              fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        const int error = errno;
        unlink(temp.c_str());
        errno = error;
        return false;
    }
    // The rename is done; a failed flush of the folder loses nothing already written.
    const int folder = open(folderOrCurrent(folderOf(target)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}

bool makeFolders(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return !folder.empty() && std::filesystem::is_directory(folder, error);
}

int openUnnamedFile(const std::string& folder, const std::string& prefix, std::string* name) {
    if (name != nullptr)
        name->clear();
    const int unnamed = open(folderOrCurrent(folder).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (unnamed >= 0)
        return unnamed;
    std::string pattern = prefix + "XXXXXX";
    const int made = mkostemp(pattern.data(), O_CLOEXEC);
    if (made < 0)
        return -1;
    if (name != nullptr)
        *name = pattern;
    else
        unlink(pattern.c_str());
    return made;
}
