// Finding a named section in a little-endian ELF file (32- or 64-bit) without loading it.
//
// Every offset and size read from the file is checked against the file's size before it is used,
// so a truncated or corrupt file gives "no section", never a read outside the file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Reads length bytes at offset into out; false when they are not all there.
using ByteReader = std::function<bool(std::uint64_t offset, std::size_t length, void* out)>;

// The longest section content handed back, and the longest section name table read.
constexpr std::uint64_t kMaxSectionSize = std::uint64_t{64} * 1024;
constexpr std::uint64_t kMaxNameTableSize = std::uint64_t{1024} * 1024;

// The content of the section named name (a section that occupies bytes in the file), or false.
bool readElfSection(const ByteReader& readBytes, std::uint64_t fileSize, const std::string& name,
                    std::vector<std::uint8_t>& content);
