// Legacy data sets built by the tests: dictionaries and field files as bytes, and the
// structure-file bytes the conversion must give for them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

struct LegacyEntry {
    std::string name;
    std::int16_t headerWord = 0;
};

struct LegacyRecord {
    std::uint8_t entryNumber = 1;
    std::string first;
    std::string second;
    char typeCode = 'C';
    std::string picture;
};

// Bytes that stand where a text field carries no meaning, to show they are kept.
constexpr std::uint8_t kFiller = 0xEE;

Bytes dictionaryBytes(const std::vector<LegacyEntry>& entries);
Bytes recordBytes(const LegacyRecord& record);
Bytes fieldFileBytes(const std::vector<LegacyRecord>& records);
// A record as the conversion writes it: each text trimmed and zero-terminated at its field's start,
// zeros up to where its last legacy character stood, the field's other bytes kept; "4X" for a memo.
Bytes convertedBytes(const LegacyRecord& record);
// The header bytes of a structure file: the word sign-extended, little-endian.
Bytes headerBytes(std::int16_t headerWord);
