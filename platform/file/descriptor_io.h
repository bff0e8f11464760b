// Positioned reads and writes straight on a descriptor, whole, retried when interrupted.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads up to size bytes at offset; the count read (short only at the end of the file), or -1.
std::int64_t readAllAt(int descriptor, void* buffer, std::size_t size, std::uint64_t offset);
// Writes all size bytes at offset; false (errno set, ENOSPC for a write that takes nothing) when
// that fails.
bool writeAllAt(int descriptor, const void* buffer, std::size_t size, std::uint64_t offset);
