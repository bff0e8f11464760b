// Heap blocks and text copies of the table engine. They come from the same heap as the blocks the
// driver allocation callback hands out, so that one release serves both.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>

struct HeapRelease {
    void operator()(void* block) const { std::free(block); }
};

// An owned, zero-filled block of bytes.
using HeapBlock = std::unique_ptr<char[], HeapRelease>;
// An owned zero-terminated text, as made by duplicateString.
using HeapText = std::unique_ptr<char[], HeapRelease>;

// A zero-filled block of size bytes; null when the heap has no room.
inline HeapBlock allocateBlock(std::size_t size) {
    return HeapBlock(static_cast<char*>(std::calloc(size ? size : 1, 1)));
}

// A new heap copy of text (its length + 1 bytes), to be released with std::free (or held in a
// HeapText); null for a null text or when the heap has no room.
inline char* duplicateString(const char* text) {
    if (!text)
        return nullptr;
    const std::size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(size));
    if (copy)
        std::memcpy(copy, text, size);
    return copy;
}
