// The layout options of one text side of a transfer.
#pragma once

#include <cstdint>

constexpr std::int16_t kLayoutDelimited = 0;
constexpr std::int16_t kLayoutFixedLength = 1;

struct AsciiOptions {
    std::int16_t layout = kLayoutDelimited;
    std::int16_t characterFieldsOnly = 0;  // 1: only character fields are enclosed in the delimiter
    char separator = ' ';  // written between the values of a delimited record
    char delimiter = ' ';  // written around a value; 0: values are not enclosed
};
