// The contract between the table engine and a file-access driver library.
//
// A driver library is a shared object that exports the functions below by name with C linkage and
// carries a version block of version 1.6 (platform/version/version_info.h). File handles are host
// file descriptors passed as 16-bit values; "n" arguments are 16-bit, 32-bit values are int32_t or
// uint32_t, and pointers are native pointers. A status result is 0 for success, else an error code
// that the engine shows by the string of that id.
//
// The three shared layouts keep their member order and widths, packed without gaps; pointer members
// have the native width, so on a 32-bit build they are 21, 16 and 45 bytes as on the original
// platform. The static_asserts below hold every offset.
#pragma once

#include "platform/file/open_file.h"

#include <cstddef>
#include <cstdint>

extern "C" {

#pragma pack(push, 1)

struct FieldDescriptor {
    char* name;            // zero-terminated
    std::int32_t number;   // 1-based
    std::uint32_t type;    // kFieldCharacter, kFieldNumeric, kFieldDate, kFieldMemo
    char* picture;         // zero-terminated, for instance "10X" or "8#"
    std::uint16_t length;  // characters
    std::uint8_t decimals;
    std::uint16_t keyFlag;  // nonzero when the field has a key file
};

struct FieldNode {
    FieldDescriptor* descriptor;
    std::int32_t offset;  // byte offset of the field's value in the record buffer
    FieldNode* next;      // circular: the last node's next is the first
    FieldNode* previous;  // the first node's previous is the last
};

struct FileCaps {
    std::uint8_t reserved0[16];
    std::uint8_t longestName;     // name buffers hold this + 1 bytes
    std::uint8_t longestPicture;  // picture buffers hold this + 1 bytes
    std::uint8_t reserved18[8];
    std::uint16_t addKeyTextSize;  // text buffer for adding key entries holds this + 1 bytes
    std::uint8_t reserved28[6];
    std::uint16_t removeKeyTextSize;  // text buffer for removing key entries holds this + 1 bytes
    std::uint8_t reserved36[4];
    std::uint8_t memoReferenceWidth;  // characters of a memo reference stored in the record
    std::uint8_t reserved41[3];
    std::uint8_t trailingBytes;  // bytes stored after each field's value
};

#pragma pack(pop)

constexpr std::size_t kPointerSize = sizeof(void*);
static_assert(offsetof(FieldDescriptor, name) == 0);
static_assert(offsetof(FieldDescriptor, number) == kPointerSize);
static_assert(offsetof(FieldDescriptor, type) == kPointerSize + 4);
static_assert(offsetof(FieldDescriptor, picture) == kPointerSize + 8);
static_assert(offsetof(FieldDescriptor, length) == 2 * kPointerSize + 8);
static_assert(offsetof(FieldDescriptor, decimals) == 2 * kPointerSize + 10);
static_assert(offsetof(FieldDescriptor, keyFlag) == 2 * kPointerSize + 11);
static_assert(sizeof(FieldDescriptor) == 2 * kPointerSize + 13);
static_assert(offsetof(FieldNode, descriptor) == 0);
static_assert(offsetof(FieldNode, offset) == kPointerSize);
static_assert(offsetof(FieldNode, next) == kPointerSize + 4);
static_assert(offsetof(FieldNode, previous) == 2 * kPointerSize + 4);
static_assert(sizeof(FieldNode) == 3 * kPointerSize + 4);
static_assert(offsetof(FileCaps, longestName) == 16);
static_assert(offsetof(FileCaps, longestPicture) == 17);
static_assert(offsetof(FileCaps, addKeyTextSize) == 26);
static_assert(offsetof(FileCaps, removeKeyTextSize) == 34);
static_assert(offsetof(FileCaps, memoReferenceWidth) == 40);
static_assert(offsetof(FileCaps, trailingBytes) == 44);
static_assert(sizeof(FileCaps) == 45);

// Type flags.
constexpr std::uint32_t kFieldCharacter = 0x1;
constexpr std::uint32_t kFieldNumeric = 0x2;
constexpr std::uint32_t kFieldDate = 0x8;
constexpr std::uint32_t kFieldMemo = 0x00010000;      // exactly this value: a memo field
constexpr std::uint32_t kFieldTextMask = 0x1f;        // none of these bits: neither read nor written as text
constexpr std::uint32_t kFieldMemoBit = 0x00010000;   // selects the memo path of get and put
constexpr std::uint32_t kFieldIntegerKeyMask = 0x1a;  // any of these: integer key kind
// Besides the text bits: the field holds a reference to bytes in the memo file (a picture, an OLE
// object) that are no text. Its text is empty; its bytes pass only from such a field to such a field,
// through ReadBinaryValue and WriteBinaryValue.
constexpr std::uint32_t kFieldBinaryValue = 0x00020000;

// Status results.
constexpr std::int16_t kDriverOk = 0;
constexpr std::int16_t kDriverNoRecord = 30004;  // ReadRecord: no such record; never shown
constexpr std::int16_t kDriverBadPointer = 2075;
constexpr std::int16_t kDriverBadMemoPointer = 2076;
constexpr std::int16_t kDriverMemoTooShort = 2077;
constexpr std::int16_t kDriverBadMemoFormat = 2078;
constexpr std::int16_t kKeyErrorReading = 2122;
constexpr std::int16_t kKeyWrongVersion = 2123;

// Key kinds.
constexpr std::int16_t kKeyText = 10;
constexpr std::int16_t kKeyInteger = 11;
constexpr std::int16_t kKeyReal = 12;

// Size of a key file or memo file name buffer handed to a driver, terminator included.
constexpr int kDriverNameBufferSize = kPathBufferSize;

// Allocation callback kinds: a new FieldDescriptor (null name and picture), a new FieldNode (null
// links), a block of the given size. Any other kind gives null. The memory belongs to the engine.
constexpr std::int16_t kAllocateDescriptor = 0;
constexpr std::int16_t kAllocateNode = 1;
constexpr std::int16_t kAllocateBlock = 2;
using AllocateCallback = void* (*)(std::int16_t kind, std::int16_t size);

// The bytes an allocation of that kind takes (size for a block); 0 for a block of no bytes and for
// any other kind, which get null.
constexpr std::size_t allocationSize(std::int16_t kind, std::int16_t size) {
    switch (kind) {
    case kAllocateDescriptor: return sizeof(FieldDescriptor);
    case kAllocateNode: return sizeof(FieldNode);
    case kAllocateBlock: return size > 0 ? static_cast<std::size_t>(size) : 0;
    default: return 0;
    }
}

// Data-file functions, in binding order.
using GetFileCapsFn = std::int16_t (*)(FileCaps* caps);
using GetNumberofRecordsFn = std::int16_t (*)(std::int16_t file, std::uint32_t* count);
using ReadHeaderFn = std::int16_t (*)(std::int16_t file, const char* fileName, FieldNode** fields,
                                      std::uint32_t* recordLength, std::uint32_t* header, std::uint32_t* recordCount,
                                      AllocateCallback allocate);
using WriteHeaderFn = std::int16_t (*)(std::int16_t file, const char* fileName, FieldNode** fields,
                                       std::uint32_t* recordLength, std::uint32_t* header, std::uint32_t* recordCount);
// ReadRecord, WriteRecord, DeleteRecord, UndeleteRecord. WriteRecord with record number 0 appends
// and stores the new number and count.
using RecordFn = std::int16_t (*)(std::int16_t file, std::uint32_t* recordNumber, char* recordBuffer,
                                  std::uint32_t* recordLength, std::uint32_t* header, std::uint32_t* recordCount,
                                  std::int16_t* deletedFlag);
using OffsetFn = std::int32_t (*)(void* a, void* b, void* c);
// ProcessFieldRead (stored bytes to text) and ProcessFieldWrite (text to stored bytes), in place.
// The buffer holds length + the trailing bytes + 1 bytes, and kFieldTextSlack bytes more, room for a
// text form wider than the stored value (a date of 8 stored digits reads as 12/31/1993).
constexpr int kFieldTextSlack = 16;
using ProcessFieldFn = char* (*)(char* text, std::int16_t length, std::uint32_t type);
using RemoveMemoFn = std::int16_t (*)(std::int16_t memoFile, void* a, void* b);
// ReadMemo, WriteMemo: the text buffer holds kMemoTextSize bytes, or more: ReadMemo asks the host's
// memoTextRoom for room for a longer memo; the text WriteMemo is given is zero-terminated, of any
// length. The reference has the width of FileCaps::memoReferenceWidth and is zero-terminated.
using MemoFn = std::int16_t (*)(std::int16_t memoFile, char* text, char* reference, std::uint32_t recordLength);
using MemoHeaderFn = std::int16_t (*)(std::int16_t memoFile, const char* memoFileName);
// The buffer (kDriverNameBufferSize bytes) holds the data file name on entry and the memo file name
// on return.
using GetMemoFileNameFn = std::int16_t (*)(char* nameBuffer);
// Writes a key file name (kDriverNameBufferSize bytes) and returns nonzero, or returns 0.
using GetIndexFileNameFn = std::int32_t (*)(char* keyFileName, const char* dataFileName, FieldDescriptor* field);

// Key-file functions.
using CreateIndexFn = std::int32_t (*)(const char* fileName, std::int16_t keyLength, std::int16_t keyKind,
                                       std::int16_t fourth, std::int16_t create);
using IndexFn = std::int16_t (*)(std::int32_t handle);  // DeleteIndex, ClearKeyFile, GetKeyError
using IndexValueFn = std::int16_t (*)(std::int32_t handle, std::int16_t value);  // SetKeyError, SetKeyDupes
// AddKey, RemoveKey, SearchExactKey: a key text and a record number.
using KeyValueFn = std::int16_t (*)(std::int32_t handle, const char* key, std::uint32_t recordNumber);
// SearchKey, FirstKey, LastKey, NextKey, PreviousKey: a key text buffer (keyLength + 1 bytes) and
// where the record number is returned; nonzero when positioned.
using KeyPositionFn = std::int16_t (*)(std::int32_t handle, char* key, std::uint32_t* recordNumber);

// Exported by the program for its drivers: today's date, the year as years since 1900 in 8 bits.
using GetDateFn = std::int16_t (*)(std::uint8_t* year, std::uint8_t* month, std::uint8_t* day);
constexpr const char* kGetDateName = "K_GETDATE";

// What a driver or a text side changed in a value so that it could be stored or written: each is
// counted against the record in hand and told in the run's report.
constexpr std::int32_t kValueOverflowMark = 1;      // a number too wide for its field, stored as the mark
constexpr std::int32_t kValueCut = 2;               // a value cut to its field's length
constexpr std::int32_t kValueNoNumber = 3;          // a text that is no number, stored empty
constexpr std::int32_t kValueNoDate = 4;            // a text that is no possible date, stored empty
constexpr std::int32_t kValueCharacterLacking = 5;  // a character the other code page lacks, written "?"
constexpr std::int32_t kValueLineBreakBlank = 6;    // a line break the format cannot hold, written as a blank
constexpr std::int32_t kValueMemoUnreadable = 7;    // a memo that could not be read, taken as empty
constexpr std::int32_t kValueExtraValues = 8;       // a text record with more values than the file has fields
constexpr std::int32_t kValueMemoBytesLost = 9;     // bytes a memo file kind cannot hold
constexpr std::int32_t kValueUnwritable = 10;       // a value written as the format allows, not as it was
constexpr std::int32_t kValueUnclosed = 11;   // an enclosed text value without its closing delimiter, read to the end
constexpr std::int32_t kValueZeroBytes = 12;  // zero bytes in a text, read as blanks (a text starting with one: empty)
constexpr std::int32_t kValueStoredNoDate = 13;  // a stored date that is no possible date, read as empty
constexpr std::int32_t kValueUnknownType = 14;   // a value of a field type the driver does not know, passed as stored
constexpr std::int32_t kValueNoLogical = 15;     // a text that is no logical value, stored as the unknown mark

// The calls a driver makes of its host, handed to it once at load through its exported
// AttachHost (kAttachHostName), before any other call. A driver takes nothing else from the
// program but K_GETDATE. The table grows only at its end; version tells which members are there.
// Descriptors are those the engine hands the driver, or those openFile gave.
constexpr std::uint32_t kDriverHostVersion = 2;
struct DriverHost {
    std::uint32_t version;  // kDriverHostVersion of the host
    std::uint32_t size;     // sizeof(DriverHost) of the host
    // Reads up to size bytes at offset: the count read (short at the end of the file), or -1.
    std::int64_t (*readAt)(std::int32_t file, void* buffer, std::uint64_t size, std::uint64_t offset);
    // Writes all size bytes at offset: 1, or 0 when that fails.
    std::int32_t (*writeAt)(std::int32_t file, const void* buffer, std::uint64_t size, std::uint64_t offset);
    // The file's size, or -1.
    std::int64_t (*sizeOf)(std::int32_t file);
    // 1, or 0 when the file cannot be cut or grown to size.
    std::int32_t (*truncateTo)(std::int32_t file, std::uint64_t size);
    // Opens a file the driver names itself (a key file): mode kHostOpenRead, kHostOpenReadWrite or
    // kHostOpenCreate (created or emptied). A descriptor, or -1.
    std::int32_t (*openFile)(const char* name, std::int32_t mode);
    void (*closeFile)(std::int32_t file);
    // The existing file named like path in path's folder, whatever the letter case of its last part
    // (the exact name first): written into out (outSize bytes, terminator included); 1 when found.
    std::int32_t (*findIgnoringCase)(const char* path, char* out, std::uint32_t outSize);
    // A value of a profile file in the settings folder ("WIN.INI"), fallback when missing; written
    // into out as the profile functions do; the number of characters written.
    std::uint32_t (*profileString)(const char* profile, const char* section, const char* key, const char* fallback,
                                   char* out, std::uint32_t outSize);
    // The driver changed a value (kValue...); the host counts it against the record in hand.
    void (*noteValue)(std::int32_t kind);
    // Room for a memo text of length characters: given the text buffer the engine passed to
    // ReadMemo, a buffer of at least length + 1 bytes holding the same first bytes, which the driver
    // then fills in place of the one it was given; null when there is no memory for it.
    char* (*memoTextRoom)(char* text, std::uint64_t length);
    // The number of the transfer run under way (1 and up, a new one for every run), or 0 outside a
    // run. What a driver reads of the settings (the date order) it may keep for the length of one
    // run; outside a run it reads them at every question.
    std::uint64_t (*runNumber)();
    // A number that stays the same for as long as the file reads the same through this table: a
    // file held for a run takes a new one at every write or truncation through the host and at
    // every change by another program the host notices (at the next block it reads from disk), and
    // never one another file had. 0 for a file that is not held, whose figures a driver reads again
    // at every call. A driver may keep what it read of a file while the number stays.
    std::uint64_t (*fileVersion)(std::int32_t file);
};
// Optional driver exports, looked for by name; the engine does without them when a driver lacks
// them.
// The Windows code page of a table's texts (1252, 850, 437, ...), 0 when the table does not say.
using GetTableCodePageFn = std::int32_t (*)(std::int16_t file, const char* fileName);
constexpr const char* kGetTableCodePageName = "GetTableCodePage";
// The code page the next WriteHeader marks a new table with (0: the driver's own choice).
using SetNewTableCodePageFn = void (*)(std::int32_t codePage);
constexpr const char* kSetNewTableCodePageName = "SetNewTableCodePage";
// The driver's own words for the status its last call returned, naming what is wrong; with status
// 0, for a table its last ReadHeader could read only in part. Written into text (size bytes,
// terminator included); 1 when there are words, else 0.
using GetStatusTextFn = std::int32_t (*)(std::int16_t status, char* text, std::uint32_t size);
constexpr const char* kGetStatusTextName = "GetStatusText";
// 0 when the driver may append to and empty the open table; else a status, with its words.
using CheckTableChangeFn = std::int16_t (*)(std::int16_t file);
constexpr const char* kCheckTableChangeName = "CheckTableChange";

// The texts of every field of a record the engine holds (as ReadRecord left it), in field order,
// each as ProcessFieldRead would give it for the field's stored bytes (empty for a value whose first
// byte is zero, and for a memo field or a field without text bits), zero-terminated, one after the
// other in texts (textsSize bytes). The number of bytes used, or 0 when they do not fit or the
// header value is not known; the engine then asks field by field.
using GetRecordTextsFn = std::uint32_t (*)(const char* recordBuffer, std::uint32_t* recordLength, std::uint32_t* header,
                                           char* texts, std::uint32_t textsSize);
constexpr const char* kGetRecordTextsName = "GetRecordTexts";
// GetRecordTexts, which also writes each text's length (its bytes before its zero) into lengths, one
// for each field in field order, room for count: the engine need not measure the texts. 0 as
// GetRecordTexts gives it, and when the record has more fields than count.
using GetMeasuredRecordTextsFn = std::uint32_t (*)(const char* recordBuffer, std::uint32_t* recordLength,
                                                   std::uint32_t* header, char* texts, std::uint32_t textsSize,
                                                   std::uint32_t* lengths, std::uint32_t count);
constexpr const char* kGetMeasuredRecordTextsName = "GetMeasuredRecordTexts";

// The bytes of a binary value (kFieldBinaryValue): field is the field's bytes in the record buffer,
// which hold its reference. Copies at most size bytes of the value into bytes and returns its whole
// length (0 for none, so a caller may ask once with size 0 for the room it needs), or the negative of
// a status when it cannot be read.
using ReadBinaryValueFn = std::int64_t (*)(std::int16_t memoFile, const char* field, std::uint32_t type, char* bytes,
                                           std::uint64_t size);
constexpr const char* kReadBinaryValueName = "ReadBinaryValue";
// Stores length bytes as a new binary value in the memo file and its reference into field (the field's
// bytes in the record buffer); length 0 stores none. A status.
using WriteBinaryValueFn = std::int16_t (*)(std::int16_t memoFile, const char* bytes, std::uint64_t length, char* field,
                                            std::uint32_t type);
constexpr const char* kWriteBinaryValueName = "WriteBinaryValue";
// ProcessFieldWrite that tells what it stored: kStoredOverflowMark when it stored the field's overflow
// mark for a text that was not the mark (a number too wide for the field), else 0. An engine that has
// it need not read each number back to learn so.
using WriteFieldTextFn = std::int32_t (*)(char* text, std::int16_t length, std::uint32_t type);
constexpr const char* kWriteFieldTextName = "WriteFieldText";
constexpr std::int32_t kStoredOverflowMark = 1;

constexpr std::int32_t kHostOpenRead = 0;
constexpr std::int32_t kHostOpenReadWrite = 1;
constexpr std::int32_t kHostOpenCreate = 2;
using AttachHostFn = std::int16_t (*)(const DriverHost* host);
constexpr const char* kAttachHostName = "AttachHost";

}  // extern "C"

// Size of a memo text buffer.
constexpr int kMemoTextSize = 0x7fff;
