// The driver's only way to the bytes of its files, over the host's calls (host.h): positioned reads
// and writes on a descriptor, its size and truncation, all with 64-bit offsets, and the files it
// opens by name itself. The descriptor's own position is never used. Before a host is attached
// every call fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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
// The host's version of the file (DriverHost::fileVersion): what was read of it still holds while
// it stays the same; 0 when the host cannot tell.
std::uint64_t fileVersion(int file);

enum class OpenMode { Read, ReadWrite, Create };
// A descriptor for the named file (Create makes it or empties it), or -1.
int openFile(const char* name, OpenMode mode);
void closeFile(int file);
// The first byte of the named file (a table's version), 0 when it cannot be read.
std::uint8_t firstByteOf(const std::string& name);

}  // namespace vmq
