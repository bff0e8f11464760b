#include "common/date_text.h"

#include <cstdio>
#include <cstring>

void formatDateDigits(char* out, std::size_t size, std::int16_t year, std::int16_t month, std::int16_t day) {
    std::snprintf(out, size, "%04d%02d%02d", year, month, day);
}

char* trimTrailingBlanks(char* text) {
    char* p = text + std::strlen(text);
    while (p > text && (*p == ' ' || *p == '\0')) {
        *p = '\0';
        --p;
    }
    if (*p == ' ') {
        *p = '\0';
    }
    return text;
}
