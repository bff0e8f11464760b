// The byte layouts of a legacy data set: the dictionary (.DD1), the field file (.DD2), and the
// structure files (.N5X) written from them. All numbers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr const char* kDictionaryExtension = ".DD1";
constexpr const char* kFieldFileExtension = ".DD2";
constexpr const char* kStructureExtension = ".N5X";

// Both legacy files have 16-bit lengths; a file of this many bytes or more is not one of them.
constexpr std::uint32_t kLegacyFileLimit = 65536;

// Dictionary.
constexpr int kMaxEntries = 16;
constexpr std::size_t kEntryCountOffset = 0;   // 16-bit signed
constexpr std::size_t kHeaderWordsOffset = 8;  // 16 signed words, one per entry
constexpr std::size_t kEntryNamesOffset = 40;  // one name field per entry
constexpr std::size_t kEntryNameWidth = 15;    // length byte and up to 14 characters
constexpr int kEntryNameCapacity = 14;

// Field file: records of fixed size, no header; a shorter tail is ignored.
constexpr std::size_t kFieldRecordSize = 128;
constexpr std::size_t kEntryNumberOffset = 0;
constexpr std::size_t kFirstTextOffset = 1;
constexpr int kFirstTextCapacity = 20;
constexpr std::size_t kSecondTextOffset = 22;
constexpr int kSecondTextCapacity = 23;
constexpr std::size_t kTypeCodeOffset = 46;
constexpr std::size_t kPictureOffset = 47;
constexpr int kPictureCapacity = 80;

constexpr char kMemoTypeCode = 'M';
constexpr const char* kMemoPicture = "4X";  // the picture every memo field gets

// Structure file: the entry's header word sign-extended to 32 bits, then its converted records.
constexpr std::size_t kStructureHeaderSize = 4;

// The base name of a structure file keeps at most this many characters of the entry's base name.
constexpr std::size_t kStructureBaseNameLength = 8;
