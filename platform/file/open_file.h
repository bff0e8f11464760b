// Files by name and by handle, with the reopen record of the programs' platform.
//
// OpenFile finds or creates a file and fills an OFSTRUCT. The record keeps the absolute path that was
// found at the first open, so that a later OF_REOPEN opens the same file again even after the current
// directory has changed. On failure OpenFile returns -1 and leaves the DOS error code for the host's
// errno in nErrCode (2 file not found, 3 path not found, 5 access denied, 80 file exists, ...).
// Handles are host file descriptors, opened close-on-exec; reads and writes retry on EINTR. Each
// call works on the disk directly, except on a file held for a run (held_file.h).
#pragma once

#include "platform/win/win_types.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

// The longest file name the host accepts, terminator included. Names longer than this are refused,
// never cut.
constexpr int kPathBufferSize = PATH_MAX;

constexpr UINT OF_READ = 0x0000;
constexpr UINT OF_WRITE = 0x0001;
constexpr UINT OF_READWRITE = 0x0002;
constexpr UINT OF_CREATE = 0x1000;
constexpr UINT OF_EXIST = 0x4000;
constexpr UINT OF_REOPEN = 0x8000;

constexpr HFILE HFILE_ERROR = -1;

// DOS error codes as left in nErrCode.
constexpr WORD kDosFileNotFound = 2;
constexpr WORD kDosPathNotFound = 3;
constexpr WORD kDosTooManyOpenFiles = 4;
constexpr WORD kDosAccessDenied = 5;
constexpr WORD kDosInvalidHandle = 6;
constexpr WORD kDosNotEnoughMemory = 8;
constexpr WORD kDosInvalidAccess = 12;
constexpr WORD kDosNotSameDevice = 17;
constexpr WORD kDosWriteFault = 29;
constexpr WORD kDosGeneralFailure = 31;
constexpr WORD kDosSharingViolation = 32;
constexpr WORD kDosLockViolation = 33;
constexpr WORD kDosDeviceMissing = 55;
constexpr WORD kDosFileExists = 80;
constexpr WORD kDosCannotMake = 82;
constexpr WORD kDosInvalidParameter = 87;

#pragma pack(push, 1)
struct OFSTRUCT {
    std::uint8_t cBytes = 0;  // size of the record
    std::uint8_t fFixedDisk = 0;
    WORD nErrCode = 0;  // DOS error code of the last failure
    std::uint8_t reserved[4] = {};
    char szPathName[kPathBufferSize] = {};  // absolute path found at the first open
};
#pragma pack(pop)

// Opens, creates or tests a file; the access is OF_READ, OF_WRITE or OF_READWRITE.
// OF_CREATE creates the file or empties an existing one, open for reading and writing.
// OF_EXIST opens with the given access and closes again, returning a value other than -1 that is
// never an open handle. OF_REOPEN uses the path in the record instead of the given name. A folder is not a
// file (access denied). Names of kPathBufferSize characters or more, before or after being made
// absolute, are refused with code 3.
HFILE OpenFile(const char* fileName, OFSTRUCT* record, UINT style);

// Reads up to count bytes; returns the number read, or (UINT)-1 on failure.
UINT _lread(HFILE file, void* buffer, UINT count);
// Moves the file position (origin 0 start, 1 current, 2 end); returns the new position or -1.
std::int64_t _llseek(HFILE file, std::int64_t offset, int origin);
// Closes the file; returns 0, or HFILE_ERROR. A held file's waiting writes are written out (HFILE_ERROR
// when they cannot be) and the file stays held, refusing every call, until its holder releases it.
HFILE _lclose(HFILE file);

// Positioned calls for the drivers, leaving the handle's position alone; on a held file they go
// through its buffers (held_file.cpp). Reads up to size bytes at offset: the count read (short at the
// end of the file), or -1.
std::int64_t readFileAt(int file, void* buffer, std::size_t size, std::uint64_t offset);
// Writes all size bytes at offset; false when that fails.
bool writeFileAt(int file, const void* buffer, std::size_t size, std::uint64_t offset);
// The file's size (a held file's waiting writes included), or -1.
std::int64_t fileSizeOf(int file);
bool truncateFileTo(int file, std::uint64_t size);

// The DOS error code for a host errno value.
WORD dosErrorForErrno(int error);
// Whether the error is a full disk, or a full quota, which a user mends alike.
bool isDiskFull(int error);
// The system's own words for the error, for the command line and the script's reports.
std::string systemReasonOf(int error);
