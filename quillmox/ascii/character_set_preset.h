// The character set a text file's layout starts with when no format file says which: the one its
// byte order mark tells (UTF-8's, or UTF-16's either way round); UTF-8 for a file that holds valid
// UTF-8 beyond ASCII; Windows ANSI for one that holds bytes beyond ASCII that are no UTF-8; else (a
// new file, plain ASCII) the locale's: UTF-8 under a UTF-8 locale, Windows ANSI otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The first bytes of a file looked at.
constexpr std::size_t kPresetScanLength = std::size_t{1024} * 1024;

// The character set the bytes tell of: kCodePageUtf8, kCodePageUtf16, kCodePageWindowsAnsi, or 0 when
// they are plain ASCII (or none). A character cut off at the end of bytes that are only the first part of a
// file (not whole) is not held against them.
std::int32_t characterSetOfBytes(std::string_view bytes, bool whole = true);
// The preset for a text file (which need not exist).
std::int32_t presetCharacterSet(const char* fileName);
// The character set the byte order mark the bytes start with tells (kCodePageUtf8 or
// kCodePageUtf16), or 0 when they start with none.
std::int32_t characterSetOfMark(std::string_view bytes);
// The same of the file's first bytes.
std::int32_t characterSetOfMark(const char* fileName);
