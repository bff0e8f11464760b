#include "plugins/vmq/byte_order.h"

namespace vmq {

std::uint16_t getLittle16(const unsigned char* bytes) { return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)); }

std::uint32_t getLittle32(const unsigned char* bytes) {
    return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
           (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

void putLittle16(unsigned char* bytes, std::uint16_t value) {
    bytes[0] = static_cast<unsigned char>(value);
    bytes[1] = static_cast<unsigned char>(value >> 8);
}

void putLittle32(unsigned char* bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint16_t getBig16(const unsigned char* bytes) { return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]); }

std::uint32_t getBig32(const unsigned char* bytes) {
    return (static_cast<std::uint32_t>(bytes[0]) << 24) | (static_cast<std::uint32_t>(bytes[1]) << 16) |
           (static_cast<std::uint32_t>(bytes[2]) << 8) | static_cast<std::uint32_t>(bytes[3]);
}

void putBig16(unsigned char* bytes, std::uint16_t value) {
    bytes[0] = static_cast<unsigned char>(value >> 8);
    bytes[1] = static_cast<unsigned char>(value);
}

void putBig32(unsigned char* bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * (3 - i)));
}

std::uint64_t getLittle64(const unsigned char* bytes) {
    return static_cast<std::uint64_t>(getLittle32(bytes + 4)) << 32 | getLittle32(bytes);
}

void putLittle64(unsigned char* bytes, std::uint64_t value) {
    putLittle32(bytes, static_cast<std::uint32_t>(value));
    putLittle32(bytes + 4, static_cast<std::uint32_t>(value >> 32));
}

std::uint64_t getBig64(const unsigned char* bytes) {
    return static_cast<std::uint64_t>(getBig32(bytes)) << 32 | getBig32(bytes + 4);
}

void putBig64(unsigned char* bytes, std::uint64_t value) {
    putBig32(bytes, static_cast<std::uint32_t>(value >> 32));
    putBig32(bytes + 4, static_cast<std::uint32_t>(value));
}

}  // namespace vmq
