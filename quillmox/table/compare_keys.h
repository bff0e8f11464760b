// Comparison of two key texts by key kind.
#pragma once

#include <cstdint>

constexpr std::int16_t kKeyLess = 10;
constexpr std::int16_t kKeyEqual = 11;
constexpr std::int16_t kKeyGreater = 12;

// kKeyLess, kKeyEqual or kKeyGreater. Integer keys compare their leading decimal numbers as signed
// 32-bit values (an empty first text is less, then an empty second text is greater), real keys as
// floating-point numbers, text keys byte by byte.
std::int16_t compareKeys(const char* a, const char* b, std::int16_t kind);
