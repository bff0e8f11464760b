// The table header: reading it tolerantly, writing a new one strictly.
#pragma once

#include "plugins/vmq/table_layout.h"
#include "plugins/vmq/vmq_format.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vmq {

bool isFoxVersion(std::uint8_t version);
bool isVisualFoxVersion(std::uint8_t version);

// The figures of the first 32 bytes, with the record count checked against the file's size.
struct TableCounts {
    bool empty = false;  // a file of 0 bytes: a table without fields and records
    std::uint8_t version = 0;
    std::uint32_t headerLength = 0;
    std::uint32_t recordLength = 0;
    std::uint32_t headerCount = 0;  // as the header says
    // The complete records the file holds, at most headerCount, and the whole records after those
    // before the end-of-file mark.
    std::uint32_t present = 0;
    std::uint8_t flags = 0;  // byte 28: a production index
};
// 0, or a status code for a file that is no table. Read from the file at every call, but for a file
// the host holds (fileVersion): then again only once it changed.
std::int16_t readTableCounts(int file, TableCounts& counts);
// After the driver's own writes to a file the host holds: the counts it now has, kept as if read, so
// that the next call need not read them again while nothing else changes the file.
void keepWrittenCounts(int file, const TableCounts& counts);

// Builds the layout from the header bytes (at least the header length, which they give); 0 or a status.
std::int16_t layoutFromHeader(const unsigned char* bytes, std::size_t size, TableLayout& layout);
// Reads the header of an open table into layout (no fields for a file of 0 bytes).
std::int16_t readLayout(int file, TableLayout& layout, TableCounts& counts);

// A field as it is to be stored.
struct NewField {
    std::string name;
    char typeLetter = 'C';
    std::uint32_t width = 0;
    std::uint8_t decimals = 0;
    bool nullable = false;  // Visual FoxPro
    bool keyed = false;     // the engine keeps a key file of the field
};
// Whether fields of this letter are stored only by Visual FoxPro.
bool isVisualFoxLetter(char letter);
// Cuts names to longest characters (10 unless told) and makes them unique (without regard to case);
// fills empty names.
void fitNames(std::vector<std::string*> names, std::size_t longest = kLongestName);
void fitFieldNames(std::vector<NewField>& fields);
// The header bytes of a new table with no records, its end-of-file mark included. Visual FoxPro
// tables get their _NullFlags field and backlink area; no table claims a production index (byte 28),
// and byte 31 of a descriptor carries only the engine's key flag.
std::vector<unsigned char> newTableHeader(std::uint8_t version, std::uint8_t languageDriver,
                                          const std::vector<NewField>& fields);
// The header bytes of the table of layout emptied: its version, descriptors and code page kept, no
// records; its production index claimed only when it keeps it (an index emptied with it).
std::vector<unsigned char> emptiedTableHeader(const TableLayout& layout, bool keepsIndex);

}  // namespace vmq
