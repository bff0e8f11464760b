#include "platform/file/atomic_file.h"

#include "platform/path/path_name.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kTempNameAttempts = 100;

bool writeAll(int fd, const std::string& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        ssize_t n = write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool syncFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fsync(fd) == 0;
    close(fd);
    return ok;
}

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
    const std::string folder = folderOrCurrent(folderOf(target));
    struct stat old {};
    const bool hadFile = stat(target.c_str(), &old) == 0;

    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < kTempNameAttempts && fd < 0; ++attempt) {
        temp = target + ".new" + std::to_string(getpid()) + "_" + std::to_string(attempt);
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;

    bool ok = writeAll(fd, content) && (!hadFile || fchmod(fd, old.st_mode & 07777) == 0) && fsync(fd) == 0;
    int error = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        errno = error;
        return false;
    }
    syncFolder(folder);  // the rename is done; a failed folder flush loses nothing already written
    return true;
}

bool makeFolders(const std::string& folder) {
    struct stat info {};
    if (folder.empty()) return false;
    if (stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    std::size_t slash = folder.find_last_not_of('/');
    slash = slash == std::string::npos ? std::string::npos : folder.rfind('/', slash);
    if (slash != std::string::npos && slash > 0 && !makeFolders(folder.substr(0, slash))) return false;
    return mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST;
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
