// Feeds arbitrary bytes to the ELF section reader as a file's content. Every read must stay
// inside the bytes given; the sanitizers catch any access beyond them.
#include "platform/version/elf_section_reader.h"
#include "platform/version/version_info.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> file(data, data + size);
    ByteReader read = [&file](std::uint64_t offset, std::size_t length, void* out) {
        if (offset > file.size() || length > file.size() - offset)
            abort();  // the reader checks first
        memcpy(out, file.data() + offset, length);
        return true;
    };
    std::vector<std::uint8_t> content;
    if (readElfSection(read, file.size(), kVersionSectionName, content) && content.size() > kMaxSectionSize)
        abort();
    return 0;
}
