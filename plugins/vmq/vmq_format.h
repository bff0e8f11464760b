// The xBase file format as the driver reads and writes it: offsets, sizes and marks of the table
// header, its field descriptors, records and memo files.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vmq {

// Table header.
constexpr std::uint32_t kTableHeaderSize = 32;
constexpr std::uint32_t kVersionOffset = 0;
constexpr std::uint32_t kDateOffset = 1;               // year since 1900, month, day of the last update
constexpr std::uint32_t kCountOffset = 4;              // 32-bit record count
constexpr std::uint32_t kHeaderLengthOffset = 8;       // 16-bit: where the first record starts
constexpr std::uint32_t kRecordLengthOffset = 10;      // 16-bit, deleted mark included
constexpr std::uint32_t kTableFlagsOffset = 28;        // production index and memo bits
constexpr std::uint8_t kTableHasIndex = 0x01;          // a production .mdx (dBASE) or structural .cdx (FoxPro)
constexpr std::uint8_t kVisualFoxHasMemo = 0x02;       // Visual FoxPro: the table has a memo file
constexpr std::uint32_t kLanguageDriverOffset = 29;    // the code page mark, 0 when the table does not say
constexpr std::uint32_t kVisualFoxBacklinkSize = 263;  // after the field array of Visual FoxPro

// Version bytes.
constexpr std::uint8_t kFoxBase = 0x02;  // FoxBASE+: laid out as dBASE III
constexpr std::uint8_t kDbase3 = 0x03;
constexpr std::uint8_t kDbase3Memo = 0x83;
constexpr std::uint8_t kDbase4Memo = 0x8B;  // dBASE IV writes 0x03 without memos
constexpr std::uint8_t kLevel7 = 0x04;      // dBASE level 7: 68-byte header, 48-byte descriptors
constexpr std::uint8_t kLevel7Memo = 0x8C;
constexpr std::uint8_t kFoxPro2Memo = 0xF5;
constexpr std::uint8_t kFoxPro2 = 0xFB;  // FoxPro 2.x without a memo file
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
// Character fields of Clipper and FoxBase longer than 255: the length byte is the low byte and the
// decimals byte the high byte of the width.
constexpr std::uint32_t kLongCharacterShift = 8;
constexpr std::uint32_t kMaxLongCharacterWidth = 65535 - 1;  // a record of one such field
// Visual FoxPro descriptors.
constexpr std::uint32_t kVisualFoxFieldOffset = 12;  // 32-bit offset of the field in the record
constexpr std::uint32_t kVisualFoxFlagsOffset = 18;
constexpr std::uint8_t kVisualFoxSystemField = 0x01;  // hidden: _NullFlags
constexpr std::uint8_t kVisualFoxNullable = 0x02;
constexpr std::uint8_t kVisualFoxBinary = 0x04;
constexpr std::uint8_t kVisualFoxAutoIncrement = 0x0C;   // both bits: the table numbers the field itself
constexpr std::uint32_t kVisualFoxNextValueOffset = 19;  // 32-bit: what the next record gets
constexpr std::uint32_t kVisualFoxStepOffset = 23;       // 8-bit
constexpr char kNullFlagsType = '0';
constexpr const char* kNullFlagsName = "_NullFlags";
// Level 7 header and descriptors.
constexpr std::uint32_t kLevel7HeaderSize = 68;  // 32 bytes, a language driver name and 4 reserved
constexpr std::uint32_t kLevel7DescriptorSize = 48;
constexpr std::uint32_t kLevel7NameSize = 32;
constexpr std::uint32_t kLevel7TypeOffset = 32;
constexpr std::uint32_t kLevel7LengthOffset = 33;
constexpr std::uint32_t kLevel7DecimalsOffset = 34;
constexpr std::uint32_t kLevel7IndexFlagOffset = 37;
constexpr std::uint32_t kLevel7NextValueOffset = 40;  // 32-bit: what the next record's + field gets
constexpr std::uint8_t kFieldTerminator = 0x0D;
constexpr std::uint32_t kLongestName = 10;
constexpr std::uint32_t kMaxFields = 255;
constexpr std::uint32_t kMaxFieldWidth = 254;
constexpr std::uint32_t kMaxNumericWidth = 20;
constexpr std::uint32_t kMaxRecordLength = 65535;
constexpr std::uint32_t kMaxNumericDecimals = 15;  // what dBASE accepts, and what a double holds

// Records.
constexpr char kDeletedMark = '*';
constexpr char kLiveMark = ' ';
constexpr std::uint8_t kEndOfFile = 0x1A;

// Stored widths.
constexpr std::uint32_t kDateWidth = 8;       // YYYYMMDD
constexpr std::uint32_t kDateTextWidth = 10;  // 12/31/1993
constexpr std::uint32_t kLogicalWidth = 1;
constexpr std::uint32_t kMemoReferenceWidth = 10;  // decimal digits in the record buffer
constexpr std::uint32_t kBinaryMemoWidth = 4;      // Visual FoxPro: a 32-bit block number
// Binary values of Visual FoxPro, little-endian: I a 32-bit integer, B a double, Y a 64-bit integer of
// ten-thousandths, T a Julian day and milliseconds after midnight, each 32-bit.
constexpr std::uint32_t kIntegerWidth = 4;
constexpr std::uint32_t kDoubleWidth = 8;
constexpr std::uint32_t kCurrencyWidth = 8;
constexpr std::uint32_t kDateTimeWidth = 8;
constexpr std::uint32_t kCurrencyDecimals = 4;
constexpr std::uint32_t kMillisecondsPerDay = 86400000;
// Level 7 keeps its binary numbers big-endian with the sign bit inverted, so that they sort as bytes:
// I and + 32-bit integers, O a double (all bits inverted when negative). Its timestamps (@) are a
// plain big-endian double: milliseconds counted from the day before 1 January of the year 1, so that
// a whole day's count tells the day (1 January 1 is day 1) and the rest the time; eight zero bytes
// are an empty timestamp.
constexpr std::uint32_t kSortableSignBit = 0x80000000u;
constexpr std::uint64_t kSortableDoubleSignBit = 0x8000000000000000ull;
constexpr std::uint32_t kJulianDayOfUnixEpoch = 2440588;         // 1 January 1970
constexpr std::int64_t kJulianDayBeforeTimestampDays = 1721425;  // 31 December of the year 0
// Text widths of the binary values: the longest text each can have.
constexpr std::uint32_t kIntegerTextWidth = 11;   // -2147483648
constexpr std::uint32_t kDoubleTextWidth = 24;    // -1.7976931348623157e+308
constexpr std::uint32_t kCurrencyTextWidth = 21;  // -922337203685477.5808
constexpr std::uint32_t kDateTimeTextWidth = 19;  // 12/31/1993 23:59:59

// Memo files.
constexpr std::uint32_t kMemoHeaderSize = 512;
constexpr std::uint32_t kDbase3BlockSize = 512;
constexpr std::uint32_t kDbase3VersionOffset = 16;    // 0x03 in a dBASE III memo file
constexpr std::uint32_t kDbase4BlockSizeOffset = 20;  // 16-bit
constexpr std::uint8_t kDbase4BlockMark[4] = {0xFF, 0xFF, 0x08, 0x00};
constexpr std::uint32_t kDbase4BlockHeaderSize = 8;
constexpr std::uint32_t kFoxBlockSizeOffset = 6;  // 16-bit big-endian
constexpr std::uint32_t kFoxBlockSize = 64;       // of new FoxPro memo files
constexpr std::uint32_t kFoxBlockHeaderSize = 8;  // type and length, big-endian
constexpr std::size_t kMemoScanChunk = 4096;      // read at a time while looking for a dBASE III memo's end
// The longest memo text read: a memo that claims more, or a dBASE III memo whose end mark does not
// come within it, is read that far and noted as cut, so that what a memo file holds (a length of
// gigabytes, a sparse file without an end mark) never decides how much memory a read takes.
constexpr std::uint64_t kMemoTextLimit = std::uint64_t{16} * 1024 * 1024;

}  // namespace vmq
