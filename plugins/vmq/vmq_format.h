// The xBase file format as the driver reads and writes it: offsets, sizes and marks of the table
// header, its field descriptors, records and memo files.
#pragma once

#include <cstdint>

namespace vmq {

// Table header.
constexpr std::uint32_t kTableHeaderSize = 32;
constexpr std::uint32_t kVersionOffset = 0;
constexpr std::uint32_t kDateOffset = 1;  // year since 1900, month, day of the last update
constexpr std::uint32_t kCountOffset = 4;  // 32-bit record count
constexpr std::uint32_t kHeaderLengthOffset = 8;  // 16-bit: where the first record starts
constexpr std::uint32_t kRecordLengthOffset = 10;  // 16-bit, deleted mark included
constexpr std::uint32_t kVisualFoxBacklinkSize = 263;  // after the field array of Visual FoxPro

// Version bytes.
constexpr std::uint8_t kDbase3 = 0x03;
constexpr std::uint8_t kDbase3Memo = 0x83;
constexpr std::uint8_t kDbase4 = 0x04;
constexpr std::uint8_t kDbase4Memo = 0x8B;
constexpr std::uint8_t kFoxPro2Memo = 0xF5;
constexpr std::uint8_t kVisualFox = 0x30;
constexpr std::uint8_t kVisualFoxAuto = 0x31;
constexpr std::uint8_t kVisualFoxVar = 0x32;

// Field descriptors.
constexpr std::uint32_t kDescriptorSize = 32;
constexpr std::uint32_t kDescriptorNameSize = 11;  // 10 characters and a zero
constexpr std::uint32_t kDescriptorTypeOffset = 11;
constexpr std::uint32_t kDescriptorLengthOffset = 16;
constexpr std::uint32_t kDescriptorDecimalsOffset = 17;
constexpr std::uint32_t kDescriptorIndexFlagOffset = 31;  // dBASE IV: the field has a key
constexpr std::uint8_t kFieldTerminator = 0x0D;
constexpr std::uint32_t kLongestName = 10;
constexpr std::uint32_t kMaxFields = 255;
constexpr std::uint32_t kMaxFieldWidth = 254;
constexpr std::uint32_t kMaxNumericWidth = 20;
constexpr std::uint32_t kMaxRecordLength = 65535;

// Records.
constexpr char kDeletedMark = '*';
constexpr char kLiveMark = ' ';
constexpr std::uint8_t kEndOfFile = 0x1A;

// Stored widths.
constexpr std::uint32_t kDateWidth = 8;  // YYYYMMDD
constexpr std::uint32_t kDateTextWidth = 10;  // 12/31/1993
constexpr std::uint32_t kLogicalWidth = 1;
constexpr std::uint32_t kMemoReferenceWidth = 10;  // decimal digits in the record buffer
constexpr std::uint32_t kBinaryMemoWidth = 4;  // Visual FoxPro: a 32-bit block number

// Memo files.
constexpr std::uint32_t kMemoHeaderSize = 512;
constexpr std::uint32_t kDbase3BlockSize = 512;
constexpr std::uint32_t kDbase3VersionOffset = 16;  // 0x03 in a dBASE III memo file
constexpr std::uint32_t kDbase4BlockSizeOffset = 20;  // 16-bit
constexpr std::uint8_t kDbase4BlockMark[4] = {0xFF, 0xFF, 0x08, 0x00};
constexpr std::uint32_t kDbase4BlockHeaderSize = 8;
constexpr std::uint32_t kFoxBlockSizeOffset = 6;  // 16-bit big-endian
constexpr std::uint32_t kFoxBlockSize = 64;  // of new FoxPro memo files
constexpr std::uint32_t kFoxBlockHeaderSize = 8;  // type and length, big-endian
constexpr std::uint32_t kFoxTextBlock = 1;

}  // namespace vmq
