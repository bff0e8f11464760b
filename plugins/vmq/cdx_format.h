// The compound index format (.cdx) as FoxPro and Visual FoxPro keep a table's structural index:
// offsets, sizes and marks of its headers and pages. All numbers are little-endian but for the record
// numbers and child pages of interior entries, which are big-endian.
//
// The file is pages of 512 bytes. At offset 0 lies the header of the tag directory, an index of its
// own whose keys are the tag names (10 characters) and whose record numbers are the offsets of the
// tags' headers. Each tag has a header of two pages (its figures, then its key and FOR expressions)
// and a B+ tree of pages: interior pages hold, for each child, the last key and record number below
// it; leaf pages hold their entries compressed (each key stored without the bytes it shares with the
// key before it and without its trailing filler) and link to both neighbours on their level.
#pragma once

#include <cstdint>

namespace vmq {

constexpr std::uint32_t kCdxPageSize = 512;
constexpr std::uint32_t kCdxHeaderSize = 1024;    // a header page and its expression pool
constexpr std::uint32_t kCdxNoPage = 0xFFFFFFFF;  // a missing neighbour; also an empty free list

// Header of the directory and of each tag.
constexpr std::uint32_t kCdxRootOffset = 0;
constexpr std::uint32_t kCdxFreeListOffset = 4;
constexpr std::uint32_t kCdxChangeCounterOffset = 8;  // counted up at each change, so readers see one
constexpr std::uint32_t kCdxKeyLengthOffset = 12;     // 16-bit
constexpr std::uint32_t kCdxOptionsOffset = 14;
constexpr std::uint32_t kCdxSignatureOffset = 15;
constexpr std::uint32_t kCdxHeaderLengthOffset = 16;  // 16-bit, 0 or 1024 where a writer tells it
constexpr std::uint32_t kCdxPageLengthOffset = 18;    // 16-bit, 0 or 512 where a writer tells it
constexpr std::uint32_t kCdxCollationOffset = 494;    // the name of a collation other than machine order
constexpr std::uint32_t kCdxCollationSize = 8;
constexpr std::uint32_t kCdxDescendingOffset = 502;   // 16-bit, 1 when the tag is walked backwards
constexpr std::uint32_t kCdxForPositionOffset = 504;  // 16-bit offsets and lengths in the pool,
constexpr std::uint32_t kCdxForLengthOffset = 506;    // each length with its terminating zero
constexpr std::uint32_t kCdxKeyPositionOffset = 508;
constexpr std::uint32_t kCdxKeyExpressionLengthOffset = 510;
constexpr std::uint32_t kCdxExpressionPoolOffset = 512;
constexpr std::uint32_t kCdxExpressionPoolSize = 512;
constexpr const char* kCdxMachineCollation = "MACHINE";

// Options (header byte 14).
constexpr std::uint8_t kCdxUnique = 0x01;     // one entry for each distinct key, the first record's
constexpr std::uint8_t kCdxCandidate = 0x04;  // Visual FoxPro: a second record with a key is refused
constexpr std::uint8_t kCdxHasFor = 0x08;
constexpr std::uint8_t kCdxCompact = 0x20;
constexpr std::uint8_t kCdxCompound = 0x40;
constexpr std::uint8_t kCdxDirectory = 0x80;  // the header at offset 0
constexpr std::uint8_t kCdxKnownOptions = kCdxUnique | kCdxCandidate | kCdxHasFor | kCdxCompact | kCdxCompound;
constexpr std::uint8_t kCdxSignature = 0x01;

// Pages.
constexpr std::uint32_t kCdxAttributesOffset = 0;  // 16-bit
constexpr std::uint16_t kCdxRootPage = 0x01;
constexpr std::uint16_t kCdxLeafPage = 0x02;
constexpr std::uint32_t kCdxKeyCountOffset = 2;  // 16-bit
constexpr std::uint32_t kCdxLeftOffset = 4;
constexpr std::uint32_t kCdxRightOffset = 8;
constexpr std::uint32_t kCdxInteriorEntriesOffset = 12;  // key, record number, child page
constexpr std::uint32_t kCdxInteriorNumbersSize = 8;
// Leaf pages: after the common part, the free bytes, the masks and bit widths of the packed entry
// numbers, then the packed entries from offset 24 upwards and the keys' stored bytes from the end of
// the page downwards, the first key's last.
constexpr std::uint32_t kCdxFreeSpaceOffset = 12;   // 16-bit
constexpr std::uint32_t kCdxRecordMaskOffset = 14;  // 32-bit
constexpr std::uint32_t kCdxDuplicateMaskOffset = 18;
constexpr std::uint32_t kCdxTrailMaskOffset = 19;
constexpr std::uint32_t kCdxRecordBitsOffset = 20;
constexpr std::uint32_t kCdxDuplicateBitsOffset = 21;
constexpr std::uint32_t kCdxTrailBitsOffset = 22;
constexpr std::uint32_t kCdxEntryBytesOffset = 23;
constexpr std::uint32_t kCdxLeafEntriesOffset = 24;
constexpr std::uint32_t kCdxLeafRoom = kCdxPageSize - kCdxLeafEntriesOffset;
constexpr std::uint32_t kCdxMinEntryBytes = 3;  // as FoxPro packs them; a page may take more
constexpr std::uint32_t kCdxMaxEntryBytes = 8;

// Keys.
constexpr std::uint32_t kCdxMaxKeyLength = 240;
constexpr std::uint32_t kCdxTagNameLength = 10;    // the directory's key length
constexpr char kCdxCharacterFiller = ' ';          // trailing bytes of character keys
constexpr char kCdxBinaryFiller = '\0';            // of numeric and date keys
constexpr std::uint32_t kCdxNumberKeyLength = 8;   // a double, its bits made to sort as bytes
constexpr std::uint32_t kCdxIntegerKeyLength = 4;  // Visual FoxPro's integer fields and BINTOC

}  // namespace vmq
