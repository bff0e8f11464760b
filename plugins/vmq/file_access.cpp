#include "plugins/vmq/file_access.h"

#include "platform/file/open_file.h"

namespace vmq {

std::int64_t readAt(int file, void* buffer, std::size_t size, std::uint64_t offset) {
    return readFileAt(file, buffer, size, offset);
}

bool readExactly(int file, void* buffer, std::size_t size, std::uint64_t offset) {
    return readAt(file, buffer, size, offset) == static_cast<std::int64_t>(size);
}

bool writeAt(int file, const void* buffer, std::size_t size, std::uint64_t offset) {
    return writeFileAt(file, buffer, size, offset);
}

std::int64_t sizeOf(int file) { return fileSizeOf(file); }

bool truncateTo(int file, std::uint64_t size) { return truncateFileTo(file, size); }

}  // namespace vmq
