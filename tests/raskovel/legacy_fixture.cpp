/*
 * Builds the input bytes of legacy data sets and the bytes expected from their conversion.
 * Dictionaries and records start out filled with kFiller, so a byte that no field sets is
 * recognisable afterwards. convertedBytes starts from the same recordBytes that produced the input
 * and overlays only what the conversion changes, which makes kept bytes equal by construction.
 */
#include "tests/raskovel/legacy_fixture.h"

#include <algorithm>

namespace {

// The length byte records the text's own size even when the copy stops at the field's end: 25
// characters in a field of width 21 give length 25 and 20 characters stored.
void putText(Bytes& record, std::size_t offset, std::size_t width, const std::string& text) {
    record[offset] = static_cast<std::uint8_t>(text.size());
    for (std::size_t i = 0; i < text.size() && 1 + i < width; ++i) {
        record[offset + 1 + i] = static_cast<std::uint8_t>(text[i]);
    }
}

// Covers the old length byte and every old character, so "AB" with two trailing spaces becomes A,
// B and three zeros. The loop runs to the text's own length, so the text must fit its field.
void putConverted(Bytes& record, std::size_t offset, const std::string& text) {
    std::string trimmed = text;
    trimmed.erase(trimmed.find_last_not_of(' ') == std::string::npos ? 0 : trimmed.find_last_not_of(' ') + 1);
    for (std::size_t i = 0; i <= text.size(); ++i) {
        record[offset + i] = i < trimmed.size() ? static_cast<std::uint8_t>(trimmed[i]) : 0;
    }
}

}  // namespace

Bytes dictionaryBytes(const std::vector<LegacyEntry>& entries) {
    // A 40-byte header is followed by 15 bytes per entry, a length byte and up to 14 characters:
    // two entries take 70 bytes.
    Bytes bytes(40 + 15 * entries.size(), kFiller);
    bytes[0] = static_cast<std::uint8_t>(entries.size());
    bytes[1] = 0;
    // Sixteen little-endian words fill bytes 8 to 39; slots without an entry hold zero.
    for (std::size_t k = 0; k < 16; ++k) {
        const std::int16_t word = k < entries.size() ? entries[k].headerWord : std::int16_t{0};
        bytes[8 + 2 * k] = static_cast<std::uint8_t>(word & 0xff);
        bytes[9 + 2 * k] = static_cast<std::uint8_t>((word >> 8) & 0xff);
    }
    for (std::size_t k = 0; k < entries.size(); ++k) {
        putText(bytes, 40 + 15 * k, 15, entries[k].name);
    }
    return bytes;
}

Bytes recordBytes(const LegacyRecord& record) {
    // The fields fill the record exactly: 1 + 21 + 24 + 1 + 81 = 128.
    Bytes bytes(128, kFiller);
    bytes[0] = record.entryNumber;
    putText(bytes, 1, 21, record.first);
    putText(bytes, 22, 24, record.second);
    bytes[46] = static_cast<std::uint8_t>(record.typeCode);
    putText(bytes, 47, 81, record.picture);
    return bytes;
}

Bytes fieldFileBytes(const std::vector<LegacyRecord>& records) {
    Bytes bytes;
    for (const LegacyRecord& record : records) {
        const Bytes one = recordBytes(record);
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    return bytes;
}

Bytes convertedBytes(const LegacyRecord& record) {
    Bytes bytes = recordBytes(record);
    putConverted(bytes, 1, record.first);
    putConverted(bytes, 22, record.second);
    putConverted(bytes, 47, record.picture);
    // Must follow the picture's conversion, which writes the same bytes.
    if (record.typeCode == 'M') {
        bytes[47] = '4';
        bytes[48] = 'X';
        bytes[49] = 0;
    }
    return bytes;
}

Bytes headerBytes(std::int16_t headerWord) {
    // Widening while still signed repeats the sign bit: -2 gives FE FF FF FF.
    const auto word = static_cast<std::uint32_t>(static_cast<std::int32_t>(headerWord));
    return {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
            static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)};
}
