// Today's date for the driver libraries, through the function K_GETDATE the program exports.
#pragma once

#include <cstdint>

extern "C" std::int16_t K_GETDATE(std::uint8_t* year, std::uint8_t* month, std::uint8_t* day);

// Stores a calendar date as K_GETDATE does: the year as years since 1900 cut to 8 bits (1995 gives
// 95, 2005 gives 105), the month 1 to 12 and the day 1 to 31. Returns 1.
std::int16_t storeDate(int year, int month, int day, std::uint8_t* yearOut, std::uint8_t* monthOut,
                       std::uint8_t* dayOut);
