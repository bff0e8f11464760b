// The two counters shared by all text tables of the program: the number in generated field names
// ("FIELD_%d") and the field numbers. Each starts at 1 and is never reset, so the fields of a second
// text file opened in the same run continue the numbering of the first.
#pragma once

#include <cstdint>
#include <string>

constexpr const char* kGeneratedFieldNameFormat = "FIELD_%d";

// The next generated field name.
std::string nextGeneratedFieldName();
// The next field number.
std::int32_t nextFieldNumber();
