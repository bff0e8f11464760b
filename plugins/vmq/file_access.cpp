#include "plugins/vmq/file_access.h"

#include "platform/file/open_file.h"

namespace vmq {

bool readExactly(int file, void* buffer, std::size_t size, std::uint64_t offset) {
    return readFileAt(file, buffer, size, offset) == static_cast<std::int64_t>(size);
}

}  // namespace vmq
