// Memo files: dBASE III .DBT (512-byte blocks, text ended by 0x1A 0x1A), dBASE IV .DBT (block size in
// the header, blocks marked FF FF 08 00 and a length) and FoxPro .FPT (big-endian block size and next
// free block, blocks headed by a type and a length). A memo is always written as a new block chain at
// the end; nothing is overwritten in place, and the header's next free block is updated only after the
// memo's bytes are down, so a memo file stays readable whenever a write stops.
#pragma once

#include "contract/driver_contract.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vmq {

enum class MemoKind { Dbase3, Dbase4, Fox };

// A memo reference: the number of the memo's first block in decimal digits, kMemoReferenceWidth of
// them with leading zeros in the record buffer; 0 is no memo.
//
// Writes the digits of block (its last ones, for a number of more digits), without a terminator.
void putReferenceDigits(char* reference, std::uint64_t block);
// A reference is one run of digits with blanks before and after it. Read from a stored field, zero
// bytes count as blanks; handed in by the engine, a zero byte ends the reference. Any other byte, or
// a second run of digits, makes it invalid.
enum class ReferenceBytes { Stored, HandedIn };
// The block number of the digits among the reference's first width bytes; false when the bytes make
// the reference invalid (block is then 0).
bool readReferenceDigits(const char* reference, std::size_t width, ReferenceBytes bytes, std::uint64_t& block);

struct MemoFormat {
    MemoKind kind = MemoKind::Dbase3;
    std::uint32_t blockSize = 0;
    std::uint32_t nextFree = 0;
};

// The kind of a memo file by its name: ".fpt" (any case) is FoxPro, anything else a .DBT.
bool isFoxMemoName(const std::string& name);
// Reads the format from the memo file's header; 0 or a status.
std::int16_t readMemoFormat(int file, bool fox, MemoFormat& format);
// Reads the format as readMemoFormat does, and refuses a header that is no memo file's: one whose next
// free block lies further past the file's end than the longest memo (the bytes of a text or a
// picture read as a header), which a memo written there would fill up to with nothing. Memos are
// written and a memo file is emptied only after this; reads take what readMemoFormat gives.
std::int16_t readWritableMemoFormat(int file, bool fox, MemoFormat& format);
// A new, empty memo file of that kind (truncating what was there), its blocks of blockSize bytes
// (0: FoxPro's 64, dBASE's 512; dBASE III's are always 512).
std::int16_t writeNewMemoFile(int file, MemoKind kind, std::uint32_t blockSize = 0);
// Where the memo of block number block lies in the file: its first byte and its length (a dBASE III
// memo up to its 0x1A, looked for no further than one byte past kMemoTextLimit), and the type its
// block is marked with (a FoxPro block's; kMemoBlockText for the others); 0 or a status for a block
// past the file, a length past its end, a bad header.
std::int16_t locateMemo(int file, const MemoFormat& format, std::uint64_t block, std::uint64_t& start,
                        std::uint64_t& length, std::uint32_t* blockType = nullptr);
// The memo of block number block into text, a buffer of capacity bytes, whole up to kMemoTextLimit
// and with a zero after it: a longer memo goes into the room the host gives for it (text then points
// there), else it is cut to the buffer and noted; one past the limit is cut there and noted.
std::int16_t readMemoText(int file, const MemoFormat& format, std::uint64_t block, char*& text, std::size_t capacity);
// Appends text (size bytes) as a new memo and returns its first block in block; a FoxPro block is
// marked with the type given. A dBASE III memo cannot hold the byte 0x1A: it is left out, and noted.
std::int16_t appendMemoText(int file, MemoFormat& format, const char* text, std::size_t size, std::uint32_t& block,
                            std::uint32_t blockType = kMemoBlockText);

}  // namespace vmq
