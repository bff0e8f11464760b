#include "raskovel/structure_file.h"

#include "platform/file/descriptor_io.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Not emptied on opening: a file with other names is refused before anything of it changes.
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
constexpr mode_t kCreateMode = 0666;

int openBeneath(int folder, const std::string& relative) {
    open_how how{};
    how.flags = kCreateFlags;
    how.mode = kCreateMode;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    long made;
    do {
        made = syscall(SYS_openat2, folder, relative.c_str(), &how, sizeof how);
    } while (made < 0 && errno == EINTR);
    return static_cast<int>(made);
}

// Without openat2 (an older kernel, or a sandbox that refuses it) every folder on the way is opened
// in turn, none of them through a link.
int openStepByStep(int folder, const std::string& relative) {
    int at = folder;
    std::size_t start = 0;
    for (std::size_t slash; (slash = relative.find('/', start)) != std::string::npos; start = slash + 1) {
        const int next =
            ::openat(at, relative.substr(start, slash - start).c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        if (at != folder)
            ::close(at);
        if (next < 0) {
            // A link where a folder should be counts as leading out.
            errno = error == ENOTDIR || error == ELOOP ? EXDEV : error;
            return -1;
        }
        at = next;
    }
    int made;
    do {
        made = ::openat(at, relative.substr(start).c_str(), kCreateFlags, kCreateMode);
    } while (made < 0 && errno == EINTR);
    const int error = errno;
    if (at != folder)
        ::close(at);
    errno = error;
    return made;
}

}  // namespace

StructureFile::~StructureFile() {
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

StructureFile::Opened StructureFile::open(int folderDescriptor, const std::string& relative) {
    written_ = 0;
    descriptor_ = openBeneath(folderDescriptor, relative);
    if (descriptor_ < 0 && (errno == ENOSYS || errno == EPERM))
        descriptor_ = openStepByStep(folderDescriptor, relative);
    if (descriptor_ >= 0) {
        // A second name of a file elsewhere is a link as much as a symbolic one is.
        struct stat status {};
        if (::fstat(descriptor_, &status) == 0 && status.st_nlink > 1) {
            close();
            return Opened::isLink;
        }
        if (truncateDescriptor(descriptor_, 0))
            return Opened::yes;
        const int error = errno;
        close();
        errno = error;
        return Opened::failed;
    }
    if (errno == EXDEV)
        return Opened::outsideFolder;
    if (errno == ELOOP)
        return Opened::isLink;
    return Opened::failed;
}

bool StructureFile::write(const void* data, std::size_t count) {
    if (!writeAllAt(descriptor_, data, count, written_))
        return false;
    written_ += count;
    return true;
}

bool StructureFile::close() {
    const int descriptor = descriptor_;
    descriptor_ = -1;
    return descriptor < 0 || ::close(descriptor) == 0;
}
