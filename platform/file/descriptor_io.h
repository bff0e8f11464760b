// Descriptors opened without waiting and read and written whole at an offset, every call retried
// when interrupted; the one place where the programs' file calls reach the system, with the write
// fault point (write_fault.h) and the recorder (write_recorder.h).
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>

// The errno of a write refused because another program changed the file since the program read
// it (its identity, size or time is not what the program saw): its change is not written over.
constexpr int kFileChangedByAnotherProgram = EBUSY;

enum class FileKind {
    anyButFolder,
    regular,  // anything else is refused with EINVAL
};

// Opens path with flags, close-on-exec, without waiting for the other end of a FIFO; the descriptor
// (blocking from then on), or -1 with errno set. A folder is refused with EISDIR. status, when given,
// receives the file's status.
int openDescriptor(const char* path, int flags, FileKind kind = FileKind::anyButFolder, struct stat* status = nullptr);
// A new file without a name in folder, open for reading and writing with mode; -1 (errno set) where
// the file system makes none.
int openUnnamedDescriptor(const char* folder, mode_t mode);
// A new file named pattern with its last six characters (XXXXXX) made unique, open for reading and
// writing; pattern then holds the name. -1 (errno set) when none can be made.
int openUniqueDescriptor(std::string& pattern);
// Reads up to size bytes at offset; the count read (short only at the end of the file), or -1.
std::int64_t readAllAt(int descriptor, void* buffer, std::size_t size, std::uint64_t offset);
// Writes all size bytes at offset through the write fault point (write_fault.h); false, errno set
// (ENOSPC for a write that takes nothing), when that fails.
bool writeAllAt(int descriptor, const void* buffer, std::size_t size, std::uint64_t offset);
bool truncateDescriptor(int descriptor, std::uint64_t size);
// Copies length bytes between two files at the offsets given, by the kernel where it can, else
// through the write fault point; false (errno set) on failure.
bool copyBetween(int from, std::uint64_t fromOffset, int to, std::uint64_t toOffset, std::uint64_t length);
// Reserves room on the disk for length bytes from the file's start, its size kept; false (errno
// set) when the disk has none. A file system that reserves nothing passes.
bool reserveRoom(int descriptor, std::uint64_t length);

// What was written to the file is on the disk when this returns true (fsync).
bool syncDescriptor(int descriptor);
// The names in the folder are on the disk when this returns true.
bool syncFolder(const char* folder);
// Asks the disk to start writing length bytes of the file from offset, without waiting, so that a
// sync later has little left to wait for.
void startWritingOut(int descriptor, std::uint64_t offset, std::uint64_t length);
// How many bytes written to an output wait before the disk is asked to start on them.
constexpr std::uint64_t kWriteOutStep = std::uint64_t{1024} * 1024;
// Whether the run's outputs are synced to the disk before what counts them and before they take
// their names: on unless turned off (quillmox --no-sync, for files a script can make again).
bool outputsSynced();
void setOutputsSynced(bool synced);

// Names the file open on descriptor (one made without a name) path; false (errno set, EEXIST when
// the name is taken) when it cannot.
bool nameDescriptor(int descriptor, const char* path);
// Renames from over to; false (errno set) on failure.
bool renamePath(const char* from, const char* to);
// Removes the name; false (errno set) on failure.
bool removePath(const char* path);
