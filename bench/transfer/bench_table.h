// The benchmark's input: a dBASE III table of 8 fields (numeric, character, date and logical),
// marked Windows ANSI, written straight as bytes so that making it costs next to nothing.
#pragma once

#include <cstdint>
#include <string>

// Writes count records to fileName; false when the file cannot be written.
bool writeBenchTable(const std::string& fileName, std::uint32_t count);
