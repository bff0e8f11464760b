#include "quillmox/ascii/field_counters.h"

#include <cstdio>

namespace {
std::int32_t nameCounter = 1;
std::int32_t numberCounter = 1;
}  // namespace

std::string nextGeneratedFieldName() {
    char name[32];
    std::snprintf(name, sizeof name, kGeneratedFieldNameFormat, static_cast<int>(nameCounter++));
    return name;
}

std::int32_t nextFieldNumber() { return numberCounter++; }
