/*
 * Moves whole files between disk and memory in binary mode, so line endings and zero bytes pass
 * through unchanged. The byte-vector forms go through the text forms.
 */
#include "tests/support/file_contents.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

void writeFile(const std::string& path, std::string_view bytes) {
    // The stream is a temporary, closed at the end of the statement, so the bytes are written out
    // before the caller reads the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void writeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
    writeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> readFileBytes(const std::string& path) {
    const std::string bytes = readFile(path);
    return {bytes.begin(), bytes.end()};
}

std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
        if (item.is_regular_file())
            names.push_back(std::filesystem::relative(item.path(), folder).string());
    }
    // Directory iteration has no defined order; sorting lets tests compare against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}
