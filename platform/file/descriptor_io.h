// Descriptors opened without waiting and read and written whole at an offset, every call retried
// when interrupted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/stat.h>

enum class FileKind {
    anyButFolder,
    regular,  // anything else is refused with EINVAL
};

// Opens path with flags, close-on-exec, without waiting for the other end of a FIFO; the descriptor
// (blocking from then on), or -1 with errno set. A folder is refused with EISDIR. status, when given,
// receives the file's status.
int openDescriptor(const char* path, int flags, FileKind kind = FileKind::anyButFolder, struct stat* status = nullptr);
// Reads up to size bytes at offset; the count read (short only at the end of the file), or -1.
std::int64_t readAllAt(int descriptor, void* buffer, std::size_t size, std::uint64_t offset);
// Writes all size bytes at offset through the write fault point (write_fault.h); false, errno set
// (ENOSPC for a write that takes nothing), when that fails.
bool writeAllAt(int descriptor, const void* buffer, std::size_t size, std::uint64_t offset);
bool truncateDescriptor(int descriptor, std::uint64_t size);
