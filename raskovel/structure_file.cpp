#include "raskovel/structure_file.h"

#include "platform/file/descriptor_io.h"
#include "platform/file/file_system.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Not emptied on opening: a file with other names is refused before anything of it changes.
constexpr int kCreateFlags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
constexpr mode_t kCreateMode = 0666;

}  // namespace

StructureFile::~StructureFile() {
    if (descriptor_ >= 0)
        closeDescriptor(descriptor_);
}

StructureFile::Opened StructureFile::open(int folderDescriptor, const std::string& relative) {
    written_ = 0;
    descriptor_ = openBeneath(folderDescriptor, relative, kCreateFlags, kCreateMode);
    if (descriptor_ >= 0) {
        // A second name of a file elsewhere is a link as much as a symbolic one is.
        struct stat status {};
        if (descriptorStatusOf(descriptor_, status) && status.st_nlink > 1) {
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
    return descriptor < 0 || closeDescriptor(descriptor);
}
