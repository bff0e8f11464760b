// Files held open for the length of a transfer run.
//
// Outside a run every operation opens its file, works on it and closes it again. A run instead holds
// each file of its two sides on one descriptor from its first record to its end, and the positioned
// calls of open_file.h go through the file's buffers:
//
// - Reads come from two read blocks of kReadBlockSize bytes: the file's first block (where a table's
//   header lies) and the block last read. Each time a block is read from disk the file's identity
//   (device and inode under its name) and size are checked: a file deleted, replaced or cut shorter
//   by another program fails the read, and every later one, with ESTALE; a file that grew or was
//   changed in place is read as it is now, and the first block is read again. So another program's
//   change is seen within one block of reading.
// - Writes go into a write-back buffer: one extent of bytes next to each other (the records being
//   appended) and a few small pieces elsewhere (a header's record count). They are written out,
//   for all held files together, when the extent reaches kWriteBackLimit, when there are too many
//   pieces, when a write does not fit either, at writeBackHeldFiles and when a file is released:
//   first every file's extent, then every file's pieces. A header's count is therefore on disk only
//   after the records it counts, whatever moment the program is killed at.
// - A write-back that fails sets every file of that write-back back to what it was before it
//   (bytes the extent overwrote are put back, the file is cut to its old size), so the file on disk
//   is whole again with its count matching its records; the failure is reported by the write that
//   caused it (or by writeBackHeldFiles or releaseHeldFile) and by every later call on the file.
//
// Every read through the held descriptor sees its own waiting writes. Other programs see them when
// they are written out.
#pragma once

#include "platform/file/open_file.h"

#include <cstddef>
#include <cstdint>

constexpr std::size_t kReadBlockSize = 128 * 1024;
constexpr std::size_t kWriteBackLimit = 256 * 1024;

// Opens the file of the reopen record (its absolute path) with OF_READ or OF_READWRITE and holds it:
// the descriptor, or HFILE_ERROR with the DOS code in the record's nErrCode.
HFILE holdFile(OFSTRUCT* record, UINT access);
// Writes the file's waiting writes out (with those of the other held files) and closes it; false,
// with errno set, when that or an earlier write-back of the file failed.
bool releaseHeldFile(HFILE file);
// Writes every held file's waiting writes out; false, with errno set, when it fails.
bool writeBackHeldFiles();
bool isHeldFile(int file);
// The errno of the failure that broke the held file (a failed write-back, or ESTALE for a file that
// another program deleted, replaced or cut short); 0 while it is whole or not held.
int heldFileFailure(int file);
// A number that changes whenever what reads through the held file may read differently (a write, a
// truncation, a change on disk seen when a block is read), unique among every held file's: 0 for a
// file that is not held.
std::uint64_t heldFileVersion(int file);

// The positioned calls of open_file.h on a held descriptor.
std::int64_t readHeldFile(int file, void* buffer, std::size_t size, std::uint64_t offset);
bool writeHeldFile(int file, const void* buffer, std::size_t size, std::uint64_t offset);
std::int64_t heldFileSize(int file);
bool truncateHeldFile(int file, std::uint64_t size);
