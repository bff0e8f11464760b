#include "bench_table.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Column {
    const char* name;
    char type;
    unsigned char width;
    unsigned char decimals;
};

constexpr Column kColumns[] = {
    {"ID", 'N', 8, 0},   {"NAME", 'C', 30, 0}, {"CITY", 'C', 20, 0},  {"AMOUNT", 'N', 12, 2},
    {"RATE", 'N', 8, 3}, {"BORN", 'D', 8, 0},  {"ACTIVE", 'L', 1, 0}, {"CODE", 'C', 6, 0},
};
constexpr std::size_t kHeaderSize = 32;
constexpr std::size_t kDescriptorSize = 32;
constexpr unsigned char kDbase3 = 0x03;
constexpr char kTerminator = 0x0D;
constexpr char kEndOfFile = 0x1A;
constexpr unsigned char kWindowsAnsiMark = 0x03;
constexpr std::size_t kCodePageMarkAt = 29;
// In Windows ANSI: half of them beyond ASCII, as names of places are.
constexpr const char* kCities[] = {"Amsterdam", "Z\xFCrich", "Lisbon", "Malm\xF6", "Prague", "Besan\xE7on"};

void putLittle(std::string& bytes, std::size_t at, std::uint32_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string header(std::uint32_t count, std::uint32_t recordLength) {
    const std::size_t columns = sizeof kColumns / sizeof kColumns[0];
    const std::size_t headerLength = kHeaderSize + columns * kDescriptorSize + 1;
    std::string bytes(headerLength, '\0');
    bytes[0] = static_cast<char>(kDbase3);
    bytes[1] = 93;  // last update 1993-12-31
    bytes[2] = 12;
    bytes[3] = 31;
    putLittle(bytes, 4, count, 4);
    putLittle(bytes, 8, static_cast<std::uint32_t>(headerLength), 2);
    putLittle(bytes, 10, recordLength, 2);
    bytes[kCodePageMarkAt] = static_cast<char>(kWindowsAnsiMark);
    for (std::size_t i = 0; i < columns; ++i) {
        const std::size_t at = kHeaderSize + i * kDescriptorSize;
        std::memcpy(&bytes[at], kColumns[i].name, std::strlen(kColumns[i].name));
        bytes[at + 11] = kColumns[i].type;
        bytes[at + 16] = static_cast<char>(kColumns[i].width);
        bytes[at + 17] = static_cast<char>(kColumns[i].decimals);
    }
    bytes[headerLength - 1] = kTerminator;
    return bytes;
}

// Appends the text filled to width: numbers right-aligned, everything else left-aligned.
void append(std::string& record, const std::string& text, std::size_t width, bool rightAligned) {
    const std::string fill(width - text.size(), ' ');
    record += rightAligned ? fill + text : text + fill;
}

}  // namespace

bool writeBenchTable(const std::string& fileName, std::uint32_t count) {
    std::uint32_t recordLength = 1;
    for (const Column& column : kColumns)
        recordLength += column.width;
    FILE* file = std::fopen(fileName.c_str(), "wb");
    if (!file)
        return false;
    const std::string start = header(count, recordLength);
    bool written = std::fwrite(start.data(), 1, start.size(), file) == start.size();
    std::string record;
    char text[64];
    for (std::uint32_t i = 1; i <= count && written; ++i) {
        record.assign(1, ' ');
        append(record, std::to_string(i), 8, true);
        std::snprintf(text, sizeof text, "Customer %u", i);
        append(record, text, 30, false);
        append(record, kCities[i % 6], 20, false);
        std::snprintf(text, sizeof text, "%u.%02u", i % 100000, i % 100);
        append(record, text, 12, true);
        std::snprintf(text, sizeof text, "%u.%03u", i % 1000, i % 1000);
        append(record, text, 8, true);
        std::snprintf(text, sizeof text, "%04u%02u%02u", 1950 + i % 50, 1 + i % 12, 1 + i % 28);
        append(record, text, 8, false);
        record += (i % 2) ? 'T' : 'F';
        std::snprintf(text, sizeof text, "C%05u", i % 100000);
        append(record, text, 6, false);
        written = std::fwrite(record.data(), 1, record.size(), file) == record.size();
    }
    written = written && std::fputc(kEndOfFile, file) != EOF;
    return std::fclose(file) == 0 && written;
}
