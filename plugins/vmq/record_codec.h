// Converts records between their stored form and the record buffer the engine holds (see
// table_layout.h). A buffer written and read back is byte for byte the buffer the write left, which the
// engine's change check relies on. The buffer holds binary numbers and date-times as their texts
// (field_text.h), blanks for a null; the stored _NullFlags follow from the texts.
#pragma once

#include "plugins/vmq/table_layout.h"

namespace vmq {

// Stored record (fileRecordLength bytes) to buffer (bufferRecordLength bytes).
void recordToBuffer(const TableLayout& layout, const unsigned char* stored, unsigned char* buffer);
// Buffer to stored record; stored holds the record's previous bytes (or those of blankStoredRecord),
// which keep the bytes no field covers. Zero bytes of text fields become blanks, an empty memo
// reference blanks.
void bufferToRecord(const TableLayout& layout, const unsigned char* buffer, unsigned char* stored);
// The stored bytes of a record with every value empty: blanks, and zeros in binary fields.
void blankStoredRecord(const TableLayout& layout, unsigned char* stored);

// The layout's textRuns, from its fields.
void planTextRuns(TableLayout& layout);
// For a layout with text runs: bufferToRecord and recordToBuffer in one pass. The stored record
// (every byte of it written) from the buffer, and the buffer as recordToBuffer gives it back: its
// zero bytes of text blanks, its dates' room blanks, its deleted mark '*' or a blank.
void settleTextRecord(const TableLayout& layout, unsigned char* buffer, unsigned char* stored);

}  // namespace vmq
