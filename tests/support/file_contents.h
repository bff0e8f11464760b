// Whole files as the tests write, read and compare them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Replaces the file's bytes with these.
void writeFile(const std::string& path, std::string_view bytes);
void writeFile(const std::string& path, std::span<const std::uint8_t> bytes);
// The file's bytes; empty when it cannot be read.
std::string readFile(const std::string& path);
std::vector<std::uint8_t> readFileBytes(const std::string& path);
// The regular files in a folder and below it, by name relative to it, in name order.
std::vector<std::string> filesIn(const std::string& folder);
