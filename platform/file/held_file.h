// Files held open for the length of a transfer run.
//
// Outside a run every operation opens its file, works on it and closes it again. A run instead holds
// each file of its two sides on one descriptor from its first record to its end, and the positioned
// calls of open_file.h go through the file's buffers:
//
// - Reads come from two read blocks of kReadBlockSize bytes: the file's first block (where a table's
//   header lies) and the block last read. Each time a block is read from disk the file's identity
//   (device and inode under its name) and size are checked: a file deleted, replaced or cut shorter
//   by another program fails the read, and every later call, with ESTALE; a file that grew or was
//   changed in place has its blocks read again.
// - Writes wait in a write-back buffer: one extent of bytes next to each other (appended records) and
//   a few small pieces elsewhere (a header's record count). A write-back writes every held file's
//   extent, then every file's pieces, so that a count is on disk only after the records it counts.
//   It comes before an extent would outgrow kWriteBackLimit, when a write fits neither, and when a
//   file is closed or released.
// - A write-back that fails puts every file it wrote back as it was (the bytes it overwrote, the old
//   size), and is reported by the call that caused it and by every later call on its files.
//
// Reads through the held descriptor see its waiting writes; other programs see them once written.
#pragma once

#include "platform/file/open_file.h"

#include <cstddef>
#include <cstdint>

constexpr std::size_t kReadBlockSize = std::size_t{128} * 1024;
constexpr std::size_t kWriteBackLimit = std::size_t{256} * 1024;

// Opens the file of the reopen record (its absolute path) with OF_READ or OF_READWRITE and holds it:
// the descriptor, or HFILE_ERROR with the DOS code in the record's nErrCode.
HFILE holdFile(OFSTRUCT* record, UINT access);
// Writes the waiting writes out and closes the file; false, errno set, when that fails or the file
// was broken before.
bool releaseHeldFile(HFILE file);
// A held file closed before its holder releases it: its waiting writes are written out and every
// later call on it fails with EBADF, while its descriptor stays open so that its number cannot stand
// for another file. False, errno set, when the write-back fails.
bool closeHeldFile(HFILE file);
bool isHeldFile(int file);
// The errno of the failure that broke the held file (a failed write-back, ESTALE for a file another
// program deleted, replaced or cut short, EBADF for a closed one); 0 while it is whole or not held.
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
