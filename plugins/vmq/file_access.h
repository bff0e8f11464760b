// Positioned reads and writes on a file handle handed in by the caller, with 64-bit offsets, through
// the platform's file calls. The handle's position is never used, so it is left as it was.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vmq {

// Reads up to size bytes at offset; returns the count read (short at the end of the file), or -1.
std::int64_t readAt(int file, void* buffer, std::size_t size, std::uint64_t offset);
// Reads exactly size bytes at offset; false on an error or a short read.
bool readExactly(int file, void* buffer, std::size_t size, std::uint64_t offset);
// Writes all size bytes at offset; false when that fails.
bool writeAt(int file, const void* buffer, std::size_t size, std::uint64_t offset);
// The file's size in bytes, or -1.
std::int64_t fileSize(int file);
bool truncateFile(int file, std::uint64_t size);

}  // namespace vmq
