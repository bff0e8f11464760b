// Little- and big-endian numbers in byte buffers.
#pragma once

#include <cstdint>

namespace vmq {

std::uint16_t getLittle16(const unsigned char* bytes);
std::uint32_t getLittle32(const unsigned char* bytes);
void putLittle16(unsigned char* bytes, std::uint16_t value);
void putLittle32(unsigned char* bytes, std::uint32_t value);
std::uint16_t getBig16(const unsigned char* bytes);
std::uint32_t getBig32(const unsigned char* bytes);
void putBig16(unsigned char* bytes, std::uint16_t value);
void putBig32(unsigned char* bytes, std::uint32_t value);
std::uint64_t getLittle64(const unsigned char* bytes);
void putLittle64(unsigned char* bytes, std::uint64_t value);
std::uint64_t getBig64(const unsigned char* bytes);
void putBig64(unsigned char* bytes, std::uint64_t value);

}  // namespace vmq
