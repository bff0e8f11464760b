#include "plugins/vmq/file_access.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace vmq {

std::int64_t readAt(int file, void* buffer, std::size_t size, std::uint64_t offset) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        ssize_t got = ::pread(file, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
}

bool readExactly(int file, void* buffer, std::size_t size, std::uint64_t offset) {
    return readAt(file, buffer, size, offset) == static_cast<std::int64_t>(size);
}

bool writeAt(int file, const void* buffer, std::size_t size, std::uint64_t offset) {
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        ssize_t put = ::pwrite(file, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

std::int64_t fileSize(int file) {
    struct stat status {};
    if (::fstat(file, &status) != 0) return -1;
    return static_cast<std::int64_t>(status.st_size);
}

bool truncateFile(int file, std::uint64_t size) {
    while (::ftruncate(file, static_cast<off_t>(size)) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

}  // namespace vmq
