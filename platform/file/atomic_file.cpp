#include "platform/file/atomic_file.h"

#include "platform/file/descriptor_io.h"
#include "platform/path/path_name.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr const char* kAccessListAttribute = "system.posix_acl_access";
constexpr int kNameAttempts = 100;

// File systems on a local disk, which take a write only when they have room for it, so that a full
// disk fails the write itself; the kernel's header names all but zfs, built outside the kernel.
constexpr __fsword_t kZfsSuperMagic = 0x2FC12FC1;
constexpr std::array<__fsword_t, 7> kLocalDiskFileSystems = {
    EXT4_SUPER_MAGIC,  // also ext2 and ext3, which share it
    XFS_SUPER_MAGIC,  BTRFS_SUPER_MAGIC, TMPFS_MAGIC, F2FS_SUPER_MAGIC, kZfsSuperMagic, OVERLAYFS_SUPER_MAGIC,
};

// Whether what was written into the file is sure to be in it as sync asks (errno set when not).
bool writtenThrough(int descriptor, FileReplacement::Sync sync) {
    if (sync == FileReplacement::Sync::always || outputsSynced())
        return syncDescriptor(descriptor);
    struct statfs system {};
    const auto* local = kLocalDiskFileSystems.end();
    if (::fstatfs(descriptor, &system) == 0)
        local = std::find(kLocalDiskFileSystems.begin(), kLocalDiskFileSystems.end(), system.f_type);
    return local != kLocalDiskFileSystems.end() || syncDescriptor(descriptor);
}

std::string openFileName(int descriptor) { return "/proc/self/fd/" + std::to_string(descriptor); }

// The path of the file open on the descriptor (a link's target, whatever the current directory),
// while that path still names it; empty otherwise.
std::string pathOfOpenFile(int descriptor, const struct stat& status) {
    std::error_code error;
    const std::string path = std::filesystem::read_symlink(openFileName(descriptor), error).string();
    struct stat named {};
    const bool names = !error && path.starts_with('/') && ::stat(path.c_str(), &named) == 0 &&
                       named.st_dev == status.st_dev && named.st_ino == status.st_ino;
    return names ? path : std::string();
}

// The start of the names the new content of target takes beside it: ".NAME.new-".
std::string newContentPrefix(const std::string& target) {
    return joinPath(folderOf(target), "." + nameOf(target) + ".new-");
}

// Gives the unnamed file open on the descriptor a name beside target; the name, or empty.
std::string nameBeside(int descriptor, const std::string& target) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = newContentPrefix(target) + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        if (nameDescriptor(descriptor, name.c_str()))
            return name;
        if (errno != EEXIST)
            return {};
    }
    return {};
}

}  // namespace

bool FileReplacement::begin(int descriptor) {
    abandon();
    // Renaming a file with other names, or an access list, would part them from the new content.
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1 ||
        ::fgetxattr(descriptor, kAccessListAttribute, nullptr, 0) >= 0)
        return false;
    target_ = pathOfOpenFile(descriptor, status);
    if (target_.empty())
        return false;
    descriptor_ = openUnnamedFile(folderOf(target_), newContentPrefix(target_), &name_);
    struct stat fresh {};
    const bool given = descriptor_ >= 0 && ::fstat(descriptor_, &fresh) == 0 &&
                       ::fchmod(descriptor_, status.st_mode & 07777) == 0 &&
                       ((fresh.st_uid == status.st_uid && fresh.st_gid == status.st_gid) ||
                        ::fchown(descriptor_, status.st_uid, status.st_gid) == 0);
    if (!given)
        abandon();
    return given;
}

FileReplacement::Outcome FileReplacement::commit(Sync sync) {
    if (!writtenThrough(descriptor_, sync))
        return Outcome::failed;
    if (name_.empty())
        name_ = nameBeside(descriptor_, target_);
    if (name_.empty())
        return Outcome::notReplaced;
    if (!renamePath(name_.c_str(), target_.c_str())) {
        const int error = errno;
        removePath(std::exchange(name_, {}).c_str());
        errno = error;
        return Outcome::notReplaced;
    }
    name_.clear();
    // The rename is done; a failed flush of the folder loses nothing already written.
    if (sync == Sync::always || outputsSynced())
        syncFolder(folderOrCurrent(folderOf(target_)).c_str());
    return Outcome::replaced;
}

void FileReplacement::abandon() {
    if (descriptor_ >= 0)
        ::close(std::exchange(descriptor_, -1));
    if (!name_.empty())
        removePath(std::exchange(name_, {}).c_str());
    target_.clear();
}

bool makeFolders(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return !folder.empty() && std::filesystem::is_directory(folder, error);
}

int openUnnamedFile(const std::string& folder, const std::string& prefix, std::string* name) {
    if (name != nullptr)
        name->clear();
    const int unnamed = openUnnamedDescriptor(folderOrCurrent(folder).c_str(), 0600);
    if (unnamed >= 0)
        return unnamed;
    std::string pattern = prefix + "XXXXXX";
    const int made = openUniqueDescriptor(pattern);
    if (made >= 0 && name != nullptr)
        *name = pattern;
    else if (made >= 0)
        removePath(pattern.c_str());
    return made;
}
