// The driver's only way to the bytes of its files: positioned reads and writes on a descriptor, its
// size and truncation, all with 64-bit offsets. The descriptor's own position is never used.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vmq {

// Reads up to size bytes at offset: the count read (short at the end of the file), or -1.
std::int64_t readAt(int file, void* buffer, std::size_t size, std::uint64_t offset);
// Reads exactly size bytes at offset; false on an error or a short read.
bool readExactly(int file, void* buffer, std::size_t size, std::uint64_t offset);
// Writes all size bytes at offset; false when that fails.
bool writeAt(int file, const void* buffer, std::size_t size, std::uint64_t offset);
// The file's size, or -1.
std::int64_t sizeOf(int file);
bool truncateTo(int file, std::uint64_t size);

}  // namespace vmq
