#include "plugins/vmq/file_access.h"

#include "plugins/vmq/host.h"

namespace vmq {

std::int64_t readAt(int file, void* buffer, std::size_t size, std::uint64_t offset) {
    return host() != nullptr ? host()->readAt(hostContext(), file, buffer, size, offset) : -1;
}

bool readExactly(int file, void* buffer, std::size_t size, std::uint64_t offset) {
    return readAt(file, buffer, size, offset) == static_cast<std::int64_t>(size);
}

bool writeAt(int file, const void* buffer, std::size_t size, std::uint64_t offset) {
    return host() != nullptr && host()->writeAt(hostContext(), file, buffer, size, offset) != 0;
}

std::int64_t sizeOf(int file) { return host() != nullptr ? host()->sizeOf(hostContext(), file) : -1; }

bool truncateTo(int file, std::uint64_t size) {
    return host() != nullptr && host()->truncateTo(hostContext(), file, size) != 0;
}

std::uint64_t fileVersion(int file) { return host() != nullptr ? host()->fileVersion(hostContext(), file) : 0; }

int openFile(const char* name, OpenMode mode) {
    if (host() == nullptr || name == nullptr)
        return -1;
    const std::int32_t hostMode = mode == OpenMode::Read        ? kHostOpenRead
                                  : mode == OpenMode::ReadWrite ? kHostOpenReadWrite
                                                                : kHostOpenCreate;
    return host()->openFile(hostContext(), name, hostMode);
}

void closeFile(int file) {
    if (host() != nullptr && file >= 0)
        host()->closeFile(hostContext(), file);
}

std::uint8_t firstByteOf(const std::string& name) {
    unsigned char byte = 0;
    const int file = openFile(name.c_str(), OpenMode::Read);
    if (file >= 0) {
        if (readAt(file, &byte, 1, 0) != 1)
            byte = 0;
        closeFile(file);
    }
    return byte;
}

}  // namespace vmq
