#include "quillmox/table/heap_block.h"

#include <cstring>

HeapBlock allocateBlock(std::size_t size) { return HeapBlock(static_cast<char*>(std::calloc(size ? size : 1, 1))); }

char* duplicateString(const char* text) {
    if (!text)
        return nullptr;
    const std::size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(size));
    if (copy)
        std::memcpy(copy, text, size);
    return copy;
}
