// Version blocks of run-time libraries.
//
// A library declares its version with FERNWICK_VERSION_BLOCK(major, minor, build, revision), which
// places a fixed file information block in an ELF section of its own (kVersionSectionName). The
// block is read from the library's file without loading it; a file without the section has no
// version information. A file name is found as LoadLibrary finds it (a registered name such as
// "VMQ.DLL" names the same file that LoadLibrary loads); a path to another file is read as it is. The reader checks every offset and size against the file, so a truncated
// or corrupt file, or one that is not a little-endian ELF object, has no version information.
#pragma once

#include "platform/win/win_types.h"

#include <cstdint>

constexpr DWORD kVersionSignature = 0xFEEF04BD;
#define FERNWICK_VERSION_SECTION ".fernwick_version"
constexpr const char* kVersionSectionName = FERNWICK_VERSION_SECTION;

struct VS_FIXEDFILEINFO {
    DWORD dwSignature = kVersionSignature;
    DWORD dwStrucVersion = 0x00010000;
    DWORD dwFileVersionMS = 0;  // high word major, low word minor
    DWORD dwFileVersionLS = 0;  // high word build, low word revision
    DWORD dwProductVersionMS = 0;
    DWORD dwProductVersionLS = 0;
};

#define FERNWICK_VERSION_BLOCK(major, minor, build, revision)                                                          \
    extern "C" __attribute__((used, section(FERNWICK_VERSION_SECTION)))                                                \
    const VS_FIXEDFILEINFO fernwickVersionBlock = {kVersionSignature,                                                  \
                                                   0x00010000,                                                         \
                                                   ((DWORD)(major) << 16) | (DWORD)(minor),                            \
                                                   ((DWORD)(build) << 16) | (DWORD)(revision),                         \
                                                   ((DWORD)(major) << 16) | (DWORD)(minor),                            \
                                                   ((DWORD)(build) << 16) | (DWORD)(revision)}

// Size of the version information of a file; 0 when it has none or cannot be read.
DWORD GetFileVersionInfoSize(const char* fileName, DWORD* handle);
// Reads the version information into data (size bytes); false when it has none or size is too small.
BOOL GetFileVersionInfo(const char* fileName, DWORD handle, DWORD size, void* data);
// Queries a block of read version information; the root block "\\" gives the VS_FIXEDFILEINFO
// (length its size). Other blocks are not kept: false.
BOOL VerQueryValue(const void* data, const char* subBlock, void** buffer, UINT* length);
