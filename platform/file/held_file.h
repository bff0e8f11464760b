// Files held open for the length of a transfer run (docs/platform.md tells what other programs see
// and what a kill or a full disk leaves).
//
// A run holds each file of its two sides on one descriptor from its first record to its end, and the
// positioned calls of open_file.h go through the file's buffers. Reads come from two read blocks:
// the file's first (where a table's header lies) and the one last read; each time one is read from
// disk, the file's identity (device and inode under its name) and size are checked, and a file
// another program deleted, replaced or cut short breaks the hold (ESTALE). Writes wait in a
// write-back buffer of up to kWriteBackLimit bytes a file. A write-back writes every held file's
// bytes past its end first and then those within it, the files from the last held to the first and
// each from its end back to its start, so that a header's count reaches the disk only after the
// records it counts and what they refer to in the files held after it; one that fails puts each
// file back as it was. Reads through the held descriptor see its waiting writes.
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
