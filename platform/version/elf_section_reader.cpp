#include "platform/version/elf_section_reader.h"

#include <elf.h>

#include <cstddef>
#include <cstring>

namespace {

// Builds the value from the last byte down, so the result doesn't depend on the host's byte order
// or on alignment: bytes 34 12 give 0x1234. The width may be at most 8.
std::uint64_t readLittle(const std::uint8_t* bytes, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = width; i-- > 0;)
        value = (value << 8) | bytes[i];
    return value;
}

// The fields of an ELF header and of its section headers the search needs, for either class.
struct ElfLayout {
    // Width in bytes of the fields that differ between the classes: the table offset and a
    // section's offset and size. Types and links take 4 bytes in both.
    std::size_t word;  // 4 or 8
    std::size_t headerSize;
    std::size_t shoffAt, shentsizeAt, shnumAt, shstrndxAt;
    std::size_t sectionSize;  // least section header size
    std::size_t typeAt, offsetAt, sizeAt, linkAt;
};

// The layout of one class, from the system's declarations of its headers.
template <class Header, class SectionHeader>
constexpr ElfLayout layoutOf(std::size_t word) {
    return ElfLayout{word,
                     sizeof(Header),
                     offsetof(Header, e_shoff),
                     offsetof(Header, e_shentsize),
                     offsetof(Header, e_shnum),
                     offsetof(Header, e_shstrndx),
                     sizeof(SectionHeader),
                     offsetof(SectionHeader, sh_type),
                     offsetof(SectionHeader, sh_offset),
                     offsetof(SectionHeader, sh_size),
                     offsetof(SectionHeader, sh_link)};
}

constexpr ElfLayout kLayout32 = layoutOf<Elf32_Ehdr, Elf32_Shdr>(sizeof(Elf32_Off));
constexpr ElfLayout kLayout64 = layoutOf<Elf64_Ehdr, Elf64_Shdr>(sizeof(Elf64_Off));

struct Section {
    std::uint32_t nameOffset = 0;
    std::uint32_t type = 0;
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint32_t link = 0;
};

class ElfFile {
public:
    ElfFile(const ByteReader& readBytes, std::uint64_t fileSize) : read_(readBytes), fileSize_(fileSize) {}

    bool open() {
        std::uint8_t header[sizeof(Elf64_Ehdr)] = {};
        // The identification bytes are read alone first, because they tell the class and so how
        // long the full header is.
        if (fileSize_ < EI_NIDENT || !read_(0, EI_NIDENT, header))
            return false;
        if (memcmp(header, ELFMAG, SELFMAG) != 0 || header[EI_DATA] != ELFDATA2LSB)
            return false;
        if (header[EI_CLASS] == ELFCLASS32)
            layout_ = &kLayout32;
        else if (header[EI_CLASS] == ELFCLASS64)
            layout_ = &kLayout64;
        else
            return false;
        if (!within(0, layout_->headerSize) || !read_(0, layout_->headerSize, header))
            return false;
        tableOffset_ = readLittle(header + layout_->shoffAt, layout_->word);
        entrySize_ = readLittle(header + layout_->shentsizeAt, 2);
        count_ = readLittle(header + layout_->shnumAt, 2);
        std::uint64_t namesIndex = readLittle(header + layout_->shstrndxAt, 2);
        // An entry may be longer than the known header but not shorter. This also rules out an
        // entry size of 0, by which later checks divide.
        if (tableOffset_ == 0 || entrySize_ < layout_->sectionSize)
            return false;
        Section first;
        // Read before the count is known to be valid, hence the flag that skips the index check.
        if (!section(0, first, true))
            return false;
        // ELF stores a section count too large for the 16-bit header field in the size of section
        // 0 and leaves the field 0.
        if (count_ == 0)
            count_ = first.size;
        if (namesIndex == SHN_XINDEX)
            namesIndex = first.link;  // the real index is in section 0
        // The division comes first so that the product can't overflow: a count that passes it
        // gives a table no longer than the file.
        if (count_ == 0 || count_ > fileSize_ / entrySize_ || !within(tableOffset_, count_ * entrySize_))
            return false;
        Section names;
        if (!section(namesIndex, names) || names.type == SHT_NOBITS || names.size > kMaxNameTableSize ||
            !within(names.offset, names.size))
            return false;
        names_.resize(static_cast<std::size_t>(names.size));
        // An empty name table still opens; no name will match in it.
        return names_.empty() || read_(names.offset, names_.size(), names_.data());
    }

    // Starts at 1 because section 0 is the reserved null entry. The first match wins, and an entry
    // that can't be read ends the search as not found.
    bool find(const std::string& name, Section& found) const {
        for (std::uint64_t i = 1; i < count_; ++i) {
            Section candidate;
            if (!section(i, candidate))
                return false;
            if (nameIs(candidate.nameOffset, name)) {
                found = candidate;
                return true;
            }
        }
        return false;
    }

    // Subtracts instead of adding, so huge values can't wrap around. In a file of 100 bytes,
    // offset 90 with length 20 fails because only 10 remain.
    bool within(std::uint64_t offset, std::uint64_t length) const {
        return offset <= fileSize_ && length <= fileSize_ - offset;
    }

private:
    bool section(std::uint64_t index, Section& out, bool ignoreCount = false) const {
        if (!ignoreCount && index >= count_)
            return false;
        // Keeps the multiplication and addition below from overflowing 64 bits.
        if (index > (UINT64_MAX - tableOffset_) / entrySize_)
            return false;
        const std::uint64_t at = tableOffset_ + index * entrySize_;
        // Holds the larger of the two header kinds: a 64-bit section header takes 64 bytes, a
        // 32-bit one 40.
        std::uint8_t bytes[64] = {};
        if (!within(at, layout_->sectionSize) || !read_(at, layout_->sectionSize, bytes))
            return false;
        out.nameOffset = static_cast<std::uint32_t>(readLittle(bytes, 4));
        out.type = static_cast<std::uint32_t>(readLittle(bytes + layout_->typeAt, 4));
        out.offset = readLittle(bytes + layout_->offsetAt, layout_->word);
        out.size = readLittle(bytes + layout_->sizeAt, layout_->word);
        out.link = static_cast<std::uint32_t>(readLittle(bytes + layout_->linkAt, 4));
        return true;
    }

    // The terminator is compared too, so ".text" doesn't match ".text.hot". The length test keeps
    // the comparison inside the table even when its last name has no terminator.
    bool nameIs(std::uint32_t offset, const std::string& name) const {
        if (offset >= names_.size() || names_.size() - offset < name.size() + 1)
            return false;
        return memcmp(names_.data() + offset, name.c_str(), name.size() + 1) == 0;
    }

    // Held by reference, so the function must outlive this object.
    const ByteReader& read_;
    std::uint64_t fileSize_;
    const ElfLayout* layout_ = nullptr;
    std::uint64_t tableOffset_ = 0;
    std::uint64_t entrySize_ = 0;
    std::uint64_t count_ = 0;
    std::vector<std::uint8_t> names_;
};

}  // namespace

bool readElfSection(const ByteReader& readBytes, std::uint64_t fileSize, const std::string& name,
                    std::vector<std::uint8_t>& content) {
    ElfFile file(readBytes, fileSize);
    Section found;
    if (!file.open() || !file.find(name, found))
        return false;
    if (found.type == SHT_NOBITS || found.size > kMaxSectionSize || !file.within(found.offset, found.size))
        return false;
    content.resize(static_cast<std::size_t>(found.size));
    return content.empty() || readBytes(found.offset, content.size(), content.data());
}
