// Reads of an exact length through the platform's positioned calls (platform/file/open_file.h),
// which the driver uses for all its file access, with 64-bit offsets; the handle's position is
// never used, so it is left as it was.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vmq {

// Reads exactly size bytes at offset; false on an error or a short read.
bool readExactly(int file, void* buffer, std::size_t size, std::uint64_t offset);

}  // namespace vmq
