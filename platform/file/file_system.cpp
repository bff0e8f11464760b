/*
 * Wraps Linux calls on names, folders and descriptors, most of them run through one loop that
 * repeats a call only after an interruption. Opening beneath a folder tries openat2 first and
 * falls back to walking the path; removing a tree lists a folder, empties it and then deletes it;
 * copying leaves the bytes to descriptor_io.h and then applies mode and times. Nothing is kept
 * here between calls. The cause of a failure travels only in errno, so the walk, the copy and the
 * whole-file read save it before closing descriptors and put it back afterwards.
 */
#include "platform/file/file_system.h"

#include "platform/file/descriptor_io.h"
#include "platform/path/path_name.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Calls call until no interruption stops it; its result.
template <typename Call>
auto retried(Call call) {
    // Keeps the call's own return type (int, long or ssize_t), so a large byte count is not
    // narrowed. The whole callable runs again on EINTR, so it must hold nothing but the one system
    // call.
    decltype(call()) result;
    do
        result = call();
    while (result == -1 && errno == EINTR);
    return result;
}

constexpr const char* kTemporaryVariable = "TMPDIR";
constexpr const char* kTemporaryFallback = "/tmp";

int openWithResolve(int folder, const std::string& relative, int flags, mode_t mode) {
    // Zeroed because the kernel refuses unknown bits. It also refuses a mode other than 0 with
    // EINVAL unless the flags create a file, and EINVAL does not lead to the fallback in
    // openBeneath.
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
    how.mode = mode;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    return static_cast<int>(
        retried([&] { return ::syscall(SYS_openat2, folder, relative.c_str(), &how, sizeof how); }));
}

// Without openat2 (an older kernel, or a sandbox that refuses it) every folder on the way is opened
// in turn, none of them through a link.
int openStepByStep(int folder, const std::string& relative, int flags, mode_t mode) {
    int at = folder;
    std::size_t start = 0;
    // For "a/b/c" the loop opens a in folder, then b in a; the open after the loop takes c with
    // the caller's flags and mode.
    for (std::size_t slash; (slash = relative.find('/', start)) != std::string::npos; start = slash + 1) {
        const int next = openAt(at, relative.substr(start, slash - start), O_PATH | O_DIRECTORY | O_NOFOLLOW);
        const int error = errno;
        // The starting folder belongs to the caller and stays open; only descriptors made on the
        // way are closed.
        if (at != folder)
            closeDescriptor(at);
        if (next < 0) {
            // A link where a folder should be counts as leading out.
            errno = error == ENOTDIR || error == ELOOP ? EXDEV : error;
            return -1;
        }
        at = next;
    }
    const int made = openAt(at, relative.substr(start), flags, mode);
    const int error = errno;
    if (at != folder)
        closeDescriptor(at);
    errno = error;
    return made;
}

}  // namespace

bool statusOf(const std::string& path, struct stat& status) {
    return retried([&] { return ::stat(path.c_str(), &status); }) == 0;
}

bool linkStatusOf(const std::string& path, struct stat& status) {
    return retried([&] { return ::lstat(path.c_str(), &status); }) == 0;
}

bool descriptorStatusOf(int descriptor, struct stat& status) {
    return retried([&] { return ::fstat(descriptor, &status); }) == 0;
}

bool pathExists(const std::string& path) {
    struct stat status {};
    return linkStatusOf(path, status);
}

bool isFolder(const std::string& path) {
    struct stat status {};
    return statusOf(path, status) && S_ISDIR(status.st_mode);
}

bool mayAccess(const std::string& path, int mode) {
    return retried([&] { return ::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS); }) == 0;
}

bool setFileTimes(const std::string& path, const struct timespec times[2]) {
    return retried([&] { return ::utimensat(AT_FDCWD, path.c_str(), times, 0); }) == 0;
}

std::vector<std::string> namesInFolder(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folderOrCurrent(folder).c_str());
    if (dir == nullptr)
        return names;
    // Each name is copied, since the next readdir may overwrite the entry. The folder is closed
    // before the names are returned, so removeTree holds no descriptor per level as it descends.
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

bool makeFolder(const std::string& folder) {
    // EEXIST is also the answer when a plain file has the name, hence the second check. Missing
    // parent folders are not made.
    return retried([&] { return ::mkdir(folder.c_str(), 0777); }) == 0 || (errno == EEXIST && isFolder(folder));
}

bool makeUniqueFolder(std::string& pattern) { return ::mkdtemp(pattern.data()) != nullptr; }

bool removeTree(const std::string& path) {
    struct stat status {};
    // Looks at the link itself, so a link to a folder is removed as a link and what it leads to
    // stays. A name already gone counts as removed.
    if (!linkStatusOf(path, status))
        return errno == ENOENT;
    if (S_ISDIR(status.st_mode)) {
        bool removed = true;
        for (const std::string& name : namesInFolder(path))
            removed = removeTree(joinPath(path, name)) && removed;
        return retried([&] { return ::rmdir(path.c_str()); }) == 0 && removed;
    }
    return removePath(path.c_str());
}

bool makeSymbolicLink(const std::string& target, const std::string& link) {
    return retried([&] { return ::symlink(target.c_str(), link.c_str()); }) == 0;
}

std::string linkTarget(const std::string& link) {
    char target[PATH_MAX];
    const ssize_t length = retried([&] { return ::readlink(link.c_str(), target, sizeof target - 1); });
    // readlink writes no terminating null, so the text is built from the count it returns.
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

std::string nameOfDescriptor(int descriptor) { return linkTarget("/proc/self/fd/" + std::to_string(descriptor)); }

std::string resolvedPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

std::string currentFolder() {
    char current[PATH_MAX];
    return ::getcwd(current, sizeof current) != nullptr ? std::string(current) : std::string();
}

bool changeFolder(const std::string& folder) {
    return retried([&] { return ::chdir(folder.c_str()); }) == 0;
}

std::string temporaryFolder() {
    const char* named = std::getenv(kTemporaryVariable);
    // A relative value such as "tmp" is passed over for /tmp, as its meaning would change with the
    // current folder.
    return named != nullptr && *named == '/' ? std::string(named) : std::string(kTemporaryFallback);
}

bool copyFileWithTimes(const std::string& from, const std::string& to) {
    struct stat status {};
    // Opened before the target, so a source that cannot be opened leaves the target untouched.
    const int source = openDescriptor(from.c_str(), O_RDONLY, FileKind::regular, &status);
    if (source < 0)
        return false;
    const int target = openDescriptor(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, FileKind::regular);
    const bool copied = target >= 0 && copyBetween(source, 0, target, 0, static_cast<std::uint64_t>(status.st_size));
    // The mode and times follow the bytes where the file system takes them.
    if (copied) {
        // Set last, because writing bytes renews the change time and can clear set-id bits. The
        // values come from the status taken before the copy read the source.
        const struct timespec times[2] = {status.st_atim, status.st_mtim};
        retried([&] { return ::fchmod(target, status.st_mode & 07777); });
        retried([&] { return ::futimens(target, times); });
    }
    const int error = errno;
    closeDescriptor(source);
    if (target >= 0)
        closeDescriptor(target);
    errno = error;
    return copied;
}

int openFolder(const std::string& folder, bool noLinks) {
    // O_PATH gives a descriptor that serves as a starting point for openat but cannot be read.
    // O_NOFOLLOW guards only the last part of the path.
    const int flags = O_PATH | O_DIRECTORY | O_CLOEXEC | (noLinks ? O_NOFOLLOW : 0);
    return retried([&] { return ::open(folderOrCurrent(folder).c_str(), flags); });
}

int openAt(int folder, const std::string& name, int flags, mode_t mode) {
    return retried([&] { return ::openat(folder, name.c_str(), flags | O_CLOEXEC, mode); });
}

int openBeneath(int folder, const std::string& relative, int flags, mode_t mode) {
    const int made = openWithResolve(folder, relative, flags, mode);
    // A sandbox may answer EPERM for a call it blocks, but the file itself can cause it too;
    // either way the walk is tried and its result is returned.
    if (made >= 0 || (errno != ENOSYS && errno != EPERM))
        return made;
    return openStepByStep(folder, relative, flags, mode);
}

bool lockDescriptor(int descriptor, int operation) {
    // The lock belongs to the open file description, so duplicated descriptors share it. A wait
    // broken by a signal starts again.
    return retried([&] { return ::flock(descriptor, operation); }) == 0;
}

bool closeDescriptor(int descriptor) {
    // Linux lets go of the descriptor even when an interruption stops close: it is never closed twice.
    return ::close(descriptor) == 0 || errno == EINTR;
}

bool readWholeFile(const std::string& path, std::string& bytes) {
    struct stat status {};
    const int file = openDescriptor(path.c_str(), O_RDONLY, FileKind::anyButFolder, &status);
    if (file < 0)
        return false;
    // Emptied only once the file is open: a failed open leaves the caller's bytes as they were, a
    // failed read leaves the part read so far.
    bytes.clear();
    // Read in order rather than at offsets, so that a pipe reads as a file does.
    char block[65536];
    std::int64_t read = 0;
    while ((read = readNext(file, block, sizeof block)) > 0)
        bytes.append(block, static_cast<std::size_t>(read));
    const int error = errno;
    closeDescriptor(file);
    errno = error;
    return read == 0;
}

std::int64_t readNext(int descriptor, void* buffer, std::size_t size) {
    // A count below size is no sign of the end, as a pipe gives what it has; only 0 is.
    return retried([&] { return ::read(descriptor, buffer, size); });
}

bool writeToStream(int descriptor, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = retried([&] { return ::write(descriptor, text.data(), text.size()); });
        // A write that takes nothing ends the loop too, which would otherwise never finish. After
        // a partial write, say 4 of 10 bytes, the remaining 6 are offered next.
        if (written <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}
