// Builds small little-endian ELF images with one named section, for the version reader's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ElfImage {
    std::vector<std::uint8_t> bytes;
    std::size_t sectionTableAt = 0;  // offset of the section header table
    std::size_t sectionHeaderSize = 0;
};

inline void putLittle(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Header, then the section content, then the name table, then three section headers: the null
// one, the name table (index 1) and the named section (index 2).
inline ElfImage makeElfImage(bool is64, const std::string& sectionName, const std::vector<std::uint8_t>& content) {
    const std::size_t word = is64 ? 8 : 4;
    const std::size_t headerSize = is64 ? 64 : 52;
    const std::size_t entrySize = is64 ? 64 : 40;
    std::string names = std::string(1, '\0') + ".shstrtab" + '\0' + sectionName + '\0';
    const std::size_t contentAt = headerSize;
    const std::size_t namesAt = contentAt + content.size();
    const std::size_t tableAt = namesAt + names.size();
    ElfImage image;
    image.bytes.assign(tableAt + 3 * entrySize, 0);
    image.sectionTableAt = tableAt;
    image.sectionHeaderSize = entrySize;
    auto& b = image.bytes;
    b[0] = 0x7F, b[1] = 'E', b[2] = 'L', b[3] = 'F', b[4] = is64 ? 2 : 1, b[5] = 1, b[6] = 1;
    putLittle(b, is64 ? 40 : 32, tableAt, word);  // e_shoff
    putLittle(b, is64 ? 58 : 46, entrySize, 2);   // e_shentsize
    putLittle(b, is64 ? 60 : 48, 3, 2);           // e_shnum
    putLittle(b, is64 ? 62 : 50, 1, 2);           // e_shstrndx
    std::copy(content.begin(), content.end(), b.begin() + static_cast<std::ptrdiff_t>(contentAt));
    std::copy(names.begin(), names.end(), b.begin() + static_cast<std::ptrdiff_t>(namesAt));
    auto section = [&](std::size_t index, std::uint32_t name, std::size_t at, std::size_t size) {
        std::size_t h = tableAt + index * entrySize;
        putLittle(b, h, name, 4);
        putLittle(b, h + 4, index == 1 ? 3 : 1, 4);  // string table, program data
        putLittle(b, h + (is64 ? 24 : 16), at, word);
        putLittle(b, h + (is64 ? 32 : 20), size, word);
    };
    section(1, 1, namesAt, names.size());
    section(2, 11, contentAt, content.size());
    return image;
}
