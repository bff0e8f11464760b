// Files held open for the length of a transfer run (docs/platform.md tells what other programs see
// and what a kill, a power cut or a full disk leaves).
//
// A run holds each file of its two sides on one descriptor from its first record to its end, and the
// positioned calls of open_file.h go through the file's buffers. Reads come from two read blocks:
// the file's first (where a table's header lies) and the one last read; each time one is read from
// disk, the file's identity (device and inode under its name) and size are checked, and a file
// another program deleted, replaced or cut short breaks the hold (ESTALE). Writes wait in a
// write-back buffer of up to kWriteBackLimit bytes a file.
//
// A file's bytes from its size at the last commit on (new records, memo blocks) go out at every
// write-back; the bytes below it (a header's count, a memo file's next free block) wait for the
// commit at the end of the run (releaseHeldFile, closeHeldFile, a truncation), so that a kill at any
// moment leaves every file as the last commit left it, with bytes past it that nothing counts. A
// commit writes what is past first, syncs every file written (unless outputsSynced() is off), then
// writes each file's counts and syncs it before the next file's: from the last held file to the
// first, so that a memo file's next free block is on the disk before the data file's count of the
// records whose memos it takes in, and that count after the records. A write-back that fails sets
// the files back and commits the counts as the last write-back that went through left them; a file
// another program changed while it was written (its size or time is not what the program's own
// writes left) is never written over (EBUSY). Reads through the held descriptor see its waiting
// writes.
#pragma once

#include "platform/file/descriptor_io.h"
#include "platform/file/open_file.h"

#include <cerrno>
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
// The errno of the failure that broke the held file (a failed write-back, kHeldFileTakenAway for a
// file another program deleted, replaced or cut short, kHeldFileChangedByAnother for one another
// program changed while the run wrote it, EBADF for a closed one); 0 while it is whole or not held.
int heldFileFailure(int file);
constexpr int kHeldFileTakenAway = ESTALE;
constexpr int kHeldFileChangedByAnother = kFileChangedByAnotherProgram;
// Whether the failure is another program's doing rather than the program's own write's.
constexpr bool anotherProgramBroke(int failure) {
    return failure == kHeldFileTakenAway || failure == kHeldFileChangedByAnother;
}
// A number that changes whenever what reads through the held file may read differently (a write, a
// truncation, a change on disk seen when a block is read), unique among every held file's: 0 for a
// file that is not held.
std::uint64_t heldFileVersion(int file);
