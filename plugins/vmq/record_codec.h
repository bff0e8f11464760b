// Converts records between their stored form and the record buffer the engine holds (see
// table_layout.h). A buffer written and read back is byte for byte the buffer the write left, which the
// engine's change check relies on. The buffer holds binary numbers and date-times as their texts
// (field_text.h), blanks for a null; the stored _NullFlags follow from the texts.
#pragma once

#include "plugins/vmq/table_layout.h"

#include <cstdint>
#include <vector>

namespace vmq {

// Stored record (fileRecordLength bytes) to the buffer's texts.
void recordToBuffer(const TableLayout& layout, const unsigned char* stored, unsigned char* buffer);
// The stored record as the buffer's stored image, every field's bit set but an autoincrement
// field's (a new record is numbered by the table).
void keepStoredImage(const TableLayout& layout, const unsigned char* stored, unsigned char* buffer);
// For each field, whether its stored image is still its value (table_layout.h); false when none is,
// kept then left empty.
bool findKeptImages(const TableLayout& layout, const unsigned char* buffer, std::vector<bool>& kept);
// The stored bytes, null bit and length bit of each field kept, from the buffer's image.
void putKeptImages(const TableLayout& layout, const unsigned char* buffer, const std::vector<bool>& kept,
                   unsigned char* stored);
// The value of the field at fromOffset of one buffer, text and stored image, into the field at
// toOffset of another (of another table maybe), with its null bit; false, nothing changed, when the
// two fields do not store their values alike (or refer to memos).
// An autoincrement field keeps the number copied only with keepsNumbers; else the table numbers it.
bool copyStoredValue(const TableLayout& fromLayout, const unsigned char* fromBuffer, std::uint32_t fromOffset,
                     const TableLayout& toLayout, unsigned char* toBuffer, std::uint32_t toOffset, bool keepsNumbers);
// Buffer to stored record; stored holds the record's previous bytes (or those of blankStoredRecord),
// which keep the bytes no field covers. Zero bytes of text fields become blanks, an empty memo
// reference blanks.
void bufferToRecord(const TableLayout& layout, const unsigned char* buffer, unsigned char* stored);
// The stored bytes of a record with every value empty: blanks, and zeros in binary fields.
void blankStoredRecord(const TableLayout& layout, unsigned char* stored);

// The layout's textRuns and storedBits, from its fields.
void planRecords(TableLayout& layout);
// For a layout with text runs: bufferToRecord and recordToBuffer in one pass. The stored record
// (every byte of it written) from the buffer, and the buffer as recordToBuffer gives it back: its
// zero bytes of text blanks, its dates' room blanks, its deleted mark '*' or a blank.
void settleTextRecord(const TableLayout& layout, unsigned char* buffer, unsigned char* stored);

}  // namespace vmq
