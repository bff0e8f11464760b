#include "raskovel/legacy_text.h"

#include <cstdint>
#include <cstring>

char* pascalToCString(char* text, int capacity) {
    int length = static_cast<std::int8_t>(text[0]);
    if (length < 0) {
        length = 0;
    }
    if (length > capacity) {
        length = capacity;
    }
    std::memmove(text, text + 1, static_cast<std::size_t>(length));
    text[length] = '\0';
    return text;
}
