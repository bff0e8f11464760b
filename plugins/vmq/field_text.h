// The text forms of stored values, converted in place. The buffer holds length + 1 bytes.
//   character: as stored, padding kept; written padded with blanks.
//   numeric:   as stored; written right-aligned with the field's decimals, more decimals rounded
//              half away from zero (noted when a digit goes), a number written with an exponent
//              written out; one too wide with the field's decimals with as few fewer as make it fit
//              (noted), and only one too wide even without decimals, or the overflow mark itself,
//              as the overflow mark ('*' throughout); a text that is no number as blanks.
//   date:      read as the three numbers in the system date order with '/' between them and a
//              four-digit year, an empty date as the empty text; written from YYYYMMDD or "", an
//              impossible date as an empty date.
//   logical:   as stored; written from T, F, Y or N in either case, '?' for other text, ' ' for none.
//   binary numbers and date-times (their letter in the type): an integer as its digits, a double in
//              the shortest form that reads back the same, currency with four decimals, a date-time
//              as the date text, a blank and HH:MM:SS; empty for a null or empty value. The record
//              buffer holds these texts, the record codec turns them into the stored bytes.
//   variable-length: the value up to its end, zero-filled; binary fields (G, P, W) the empty text.
// A value changed to be stored is noted to the host (host.h), but for the overflow mark, which
// textToStored tells its caller of.
#pragma once

#include "plugins/vmq/date_order.h"
#include "plugins/vmq/table_layout.h"

#include <cstddef>
#include <cstdint>

namespace vmq {

// How a field of these type flags reads as text.
TextKind textKindOf(std::uint32_t type);

void storedToText(char* text, std::int16_t length, std::uint32_t type);
// The texts storedToText gives of every field of a record buffer the engine is shown, dates in the
// order given, one after the other in texts (textsSize bytes), each terminated; and their lengths
// when lengths is given (room for count). The bytes used, or 0 when they do not fit, each text taking
// room for the widest text form of its field (its width + kFieldTextSlack + 1 bytes).
std::uint32_t recordTexts(const TableLayout& layout, const char* recordBuffer, DateOrder order, char* texts,
                          std::uint32_t textsSize, std::uint32_t* lengths, std::uint32_t count);
// The same texts, each where it lies: in the record buffer when it is the field's bytes as they are
// (no zero byte within them), else written into texts as recordTexts writes it; for each field where
// it starts and its length (room for count). False when they do not fit.
bool recordTextViews(const TableLayout& layout, const char* recordBuffer, DateOrder order, char* texts,
                     std::uint32_t textsSize, const char** starts, std::uint32_t* lengths, std::uint32_t count);
// The length of a text in a field's width bytes: up to its first zero byte, without its trailing
// blanks.
std::size_t trimmedTextLength(const char* text, std::size_t width);
// True when the value stored is the overflow mark for a text that was not the mark.
bool textToStored(char* text, std::int16_t length, std::uint32_t type);

constexpr char kOverflowMark = '*';
constexpr char kUnknownLogical = '?';

}  // namespace vmq
