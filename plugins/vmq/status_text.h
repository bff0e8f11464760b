// The driver's own words for a status it returned, naming what is wrong, and for a table read only in
// part: the engine shows them after the function's name and the file's (GetStatusText). Each call that
// can leave words clears those of the call before.
#pragma once

#include <cstdint>
#include <string>

namespace vmq {

// Keeps words for status and returns status.
std::int16_t refuse(std::int16_t status, std::string words);
// Words the user should see although the call succeeded (status 0).
void warn(std::string words);
void clearStatusText();
// The words kept for status; empty when there are none.
const std::string& statusText(std::int16_t status);

}  // namespace vmq
