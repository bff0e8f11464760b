// The records of the legacy field file (.DD2) and their conversion into structure-file records.
#pragma once

#include <cstddef>
#include <cstdint>

// The number of whole records in a field file of this length.
std::size_t fieldRecordCount(std::size_t fileLength);
// The 1-based number of the dictionary entry the record belongs to.
int recordEntryNumber(const std::uint8_t* record);
// Converts one 128-byte record in place: its three texts become zero-terminated without trailing
// blanks, and a memo field's picture becomes "4X".
void convertFieldRecord(std::uint8_t* record);
