/*
 * Lays out a table in memory as one string: a zeroed header filled in by position, then the
 * records and an end mark. The two number helpers give a test the stored bytes of binary values to
 * put into its records.
 */
#include "tests/support/stored_table.h"

std::string storedTable(std::uint8_t version, const std::vector<StoredField>& fields,
                        const std::vector<std::string>& records, bool backlink) {
    constexpr std::size_t kHeader = 32, kDescriptor = 32, kBacklink = 263;
    const bool visualFox = version == 0x30 || version == 0x31 || version == 0x32;
    // Two fields give 32 + 64 + 1 = 97 bytes, the 1 for the 0x0D after the descriptors; with the
    // backlink area it is 360.
    const std::size_t headerLength =
        kHeader + kDescriptor * fields.size() + 1 + (visualFox && backlink ? kBacklink : 0);
    std::size_t recordLength = 1;
    for (const StoredField& field : fields)
        recordLength += field.width;
    std::string bytes(headerLength, '\0');
    const auto put16 = [&bytes](std::size_t at, std::size_t value) {
        bytes[at] = static_cast<char>(value & 0xFF);
        bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
    };
    bytes[0] = static_cast<char>(version);
    bytes[1] = 96;
    bytes[2] = 3;
    bytes[3] = 5;
    bytes[4] = static_cast<char>(records.size());
    put16(8, headerLength);
    put16(10, recordLength);
    std::size_t at = kHeader;
    std::size_t offset = 1;
    for (const StoredField& field : fields) {
        // copy adds no terminator: a shorter name ends in the header's zeros, an 11-byte one fills
        // its place.
        field.name.copy(&bytes[at], 11);
        bytes[at + 11] = field.type;
        if (visualFox)
            put16(at + 12, offset);
        bytes[at + 16] = static_cast<char>(field.width & 0xFF);
        // Width 300 (0x012C) is stored as 0x2C here and 0x01 above, and decimals is then not
        // written.
        bytes[at + 17] = static_cast<char>(field.width > 0xFF ? field.width >> 8 : field.decimals);
        bytes[at + 18] = static_cast<char>(field.flags);
        for (std::size_t i = 0; i < 4; ++i)
            bytes[at + 19 + i] = static_cast<char>((field.nextValue >> (8 * i)) & 0xFF);
        bytes[at + 23] = static_cast<char>(field.step);
        offset += field.width;
        at += kDescriptor;
    }
    bytes[at] = 0x0D;
    // Records go in as given, so each must be as long as the widths together.
    for (const std::string& record : records)
        bytes += " " + record;
    return bytes + "\x1A";
}

// 0x1234 in 2 bytes gives 34 12; bytes may be at most 8, the width of value.
std::string littleEndian(std::uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

std::string bigEndian(std::uint64_t value, int bytes) {
    std::string out;
    for (int i = bytes - 1; i >= 0; --i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}
