// The layout options of one text side of a transfer.
#pragma once

#include "contract/driver_contract.h"

#include <cstdint>

constexpr std::int16_t kLayoutDelimited = 0;
constexpr std::int16_t kLayoutFixedLength = 1;

// UTF-16, little-endian as Windows writes it, Windows' number for it: a character set of text files
// only, which tables are never marked with.
constexpr std::int32_t kCodePageUtf16 = 1200;

// Whether a text file can be written in the code page (contract/driver_contract.h, or UTF-16).
inline bool isKnownCodePage(std::int32_t codePage) {
    return codePage == kCodePageWindowsAnsi || codePage == kCodePageDos || codePage == kCodePageUtf8 ||
           codePage == kCodePageUtf16;
}

struct AsciiOptions {
    std::int16_t layout = kLayoutDelimited;
    std::int16_t characterFieldsOnly = 0;          // 1: only character fields are enclosed in the delimiter
    char separator = ' ';                          // written between the values of a delimited record
    char delimiter = ' ';                          // written around a value; 0: values are not enclosed
    std::int16_t firstLineNames = 0;               // 1: the first line of a delimited file holds the field names
    std::int32_t codePage = kCodePageWindowsAnsi;  // the text's character set
    std::int16_t decimalComma = 0;                 // 1: numbers are written with a comma before their decimals
};
