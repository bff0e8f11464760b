// The text forms of stored values, converted in place. The buffer holds length + 1 bytes.
//   character: as stored, padding kept; written padded with blanks.
//   numeric:   as stored; written right-aligned with the field's decimals, never as another number:
//              a value that does not fit, or is the overflow mark itself, is stored as the overflow
//              mark ('*' throughout), a text that is no number as blanks.
//   date:      read as the three numbers in the system date order with '/' between them and a
//              four-digit year, an empty date as the empty text; written from YYYYMMDD or "".
//   logical:   as stored; written from T, F, Y or N in either case, '?' for other text, ' ' for none.
#pragma once

#include <cstdint>

namespace vmq {

void storedToText(char* text, std::int16_t length, std::uint32_t type);
void textToStored(char* text, std::int16_t length, std::uint32_t type);

constexpr char kOverflowMark = '*';
constexpr char kUnknownLogical = '?';

}  // namespace vmq
