// Tables written byte for byte, as other programs write them, for the tests that read them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A field of a table written byte for byte, as another program may have written it: the name is
// stored in up to 11 bytes; a width above 255 keeps its high byte in the decimals byte.
struct StoredField {
    std::string name;
    char type;
    std::uint16_t width;
    std::uint8_t decimals = 0;
    std::uint8_t flags = 0;       // descriptor byte 18 (Visual FoxPro's field flags)
    std::uint32_t nextValue = 0;  // bytes 19 to 22: an autoincrement field's next value
    std::uint8_t step = 0;        // byte 23: its step
};
// The bytes of a table of that version byte with those fields and records (each the fields' stored
// bytes, the deleted mark before them added), its descriptors 32 bytes each; a Visual FoxPro header
// gets its backlink area when backlink is true.
std::string storedTable(std::uint8_t version, const std::vector<StoredField>& fields,
                        const std::vector<std::string>& records, bool backlink = true);

// The low bytes of a number, lowest first (little-endian) or highest first (big-endian).
std::string littleEndian(std::uint64_t value, int bytes);
std::string bigEndian(std::uint64_t value, int bytes);
