/* The contract between a program and a file-access driver library, in C, so that a driver may be
   written in either language. The program includes it as the host, a driver as the library.

   A driver library is a shared object that exports the functions below by name with C linkage and
   carries a version block (platform/version/version_info.h) whose file version begins with the
   contract's (kDriverContractVersion: major 1, minor 6; the rest is the driver's own). Its first
   call is AttachHost, which hands it the host table and its context; a library without AttachHost,
   or whose AttachHost refuses the table, is refused as of another version.

   File handles are host file descriptors passed as 16-bit values; 32-bit values are int32_t or
   uint32_t, pointers are native pointers. A status result is 0 (kDriverOk) for success, else an
   error code that the program shows by the string of that id.

   The three shared layouts keep their member order and widths, packed without gaps; pointer members
   have the native width, so on a 32-bit build they are 21, 16 and 45 bytes. The static_asserts below
   hold every offset.

   Adding to the contract: a new export is optional (the program looks for it by name and does
   without it), declared here with its name, its function type and what it does; the version stays.
   Changing an export, the host table or a layout makes a new contract version. */
#ifndef FERNWICK_DRIVER_CONTRACT_H
#define FERNWICK_DRIVER_CONTRACT_H

#include <assert.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The contract's version: the major number in the high 16 bits, the minor in the low ones, as a
   version block's file version holds them. */
static const uint32_t kDriverContractVersion = 0x00010006;

#pragma pack(push, 1)

typedef struct FieldDescriptor {
    char* name;      /* zero-terminated */
    int32_t number;  /* 1-based */
    uint32_t type;   /* kFieldCharacter, kFieldNumeric, kFieldDate, kFieldMemo, ... */
    char* picture;   /* zero-terminated, for instance "10X" or "8#" */
    uint16_t length; /* characters */
    uint8_t decimals;
    uint16_t keyFlag; /* nonzero when the field has a key file */
} FieldDescriptor;

typedef struct FieldNode {
    FieldDescriptor* descriptor;
    int32_t offset;             /* byte offset of the field's value in the record buffer */
    struct FieldNode* next;     /* circular: the last node's next is the first */
    struct FieldNode* previous; /* the first node's previous is the last */
} FieldNode;

typedef struct FileCaps {
    uint8_t reserved0[16];
    uint8_t longestName;    /* name buffers hold this + 1 bytes */
    uint8_t longestPicture; /* picture buffers hold this + 1 bytes */
    uint8_t reserved18[8];
    uint16_t addKeyTextSize; /* text buffer for adding key entries holds this + 1 bytes */
    uint8_t reserved28[6];
    uint16_t removeKeyTextSize; /* text buffer for removing key entries holds this + 1 bytes */
    uint8_t reserved36[4];
    uint8_t memoReferenceWidth; /* characters of a memo reference stored in the record */
    uint8_t reserved41[3];
    uint8_t trailingBytes; /* bytes stored after each field's value */
} FileCaps;

#pragma pack(pop)

static_assert(offsetof(FieldDescriptor, name) == 0, "FieldDescriptor.name");
static_assert(offsetof(FieldDescriptor, number) == sizeof(void*), "FieldDescriptor.number");
static_assert(offsetof(FieldDescriptor, type) == sizeof(void*) + 4, "FieldDescriptor.type");
static_assert(offsetof(FieldDescriptor, picture) == sizeof(void*) + 8, "FieldDescriptor.picture");
static_assert(offsetof(FieldDescriptor, length) == 2 * sizeof(void*) + 8, "FieldDescriptor.length");
static_assert(offsetof(FieldDescriptor, decimals) == 2 * sizeof(void*) + 10, "FieldDescriptor.decimals");
static_assert(offsetof(FieldDescriptor, keyFlag) == 2 * sizeof(void*) + 11, "FieldDescriptor.keyFlag");
static_assert(sizeof(FieldDescriptor) == 2 * sizeof(void*) + 13, "FieldDescriptor");
static_assert(offsetof(FieldNode, descriptor) == 0, "FieldNode.descriptor");
static_assert(offsetof(FieldNode, offset) == sizeof(void*), "FieldNode.offset");
static_assert(offsetof(FieldNode, next) == sizeof(void*) + 4, "FieldNode.next");
static_assert(offsetof(FieldNode, previous) == 2 * sizeof(void*) + 4, "FieldNode.previous");
static_assert(sizeof(FieldNode) == 3 * sizeof(void*) + 4, "FieldNode");
static_assert(offsetof(FileCaps, longestName) == 16, "FileCaps.longestName");
static_assert(offsetof(FileCaps, longestPicture) == 17, "FileCaps.longestPicture");
static_assert(offsetof(FileCaps, addKeyTextSize) == 26, "FileCaps.addKeyTextSize");
static_assert(offsetof(FileCaps, removeKeyTextSize) == 34, "FileCaps.removeKeyTextSize");
static_assert(offsetof(FileCaps, memoReferenceWidth) == 40, "FileCaps.memoReferenceWidth");
static_assert(offsetof(FileCaps, trailingBytes) == 44, "FileCaps.trailingBytes");
static_assert(sizeof(FileCaps) == 45, "FileCaps");

/* Type flags. A field whose type has none of the kFieldTextMask bits is neither read nor written as
   text; a memo field's type is exactly kFieldMemo, and any type with that bit takes the memo path of
   the program's field texts; any of the kFieldIntegerKeyMask bits gives an integer key. */
static const uint32_t kFieldCharacter = 0x1;
static const uint32_t kFieldNumeric = 0x2;
static const uint32_t kFieldDate = 0x8;
static const uint32_t kFieldTextMask = 0x1f;
static const uint32_t kFieldIntegerKeyMask = 0x1a;
static const uint32_t kFieldMemo = 0x00010000;
/* Besides the text bits: the field holds a reference to bytes in the memo file (a picture, an OLE
   object) that are no text. Its text is empty; its bytes pass only from such a field to such a
   field, through ReadBinaryValue and WriteBinaryValue. */
static const uint32_t kFieldBinaryValue = 0x00020000;

/* Status results. */
static const int16_t kDriverOk = 0;
static const int16_t kDriverNoRecord = 30004; /* ReadRecord: no such record; never shown */
static const int16_t kDriverBadPointer = 2075;
static const int16_t kDriverBadMemoPointer = 2076;
static const int16_t kDriverMemoTooShort = 2077;
static const int16_t kDriverBadMemoFormat = 2078;
static const int16_t kKeyErrorReading = 2122;
static const int16_t kKeyWrongVersion = 2123;

/* Key kinds of CreateIndex. */
static const int16_t kKeyText = 10;
static const int16_t kKeyInteger = 11;
static const int16_t kKeyReal = 12;

/* The bytes of a key file or memo file name buffer handed to a driver, terminator included. */
static const int kDriverNameBufferSize = 4096;
/* The bytes of a memo text buffer handed to ReadMemo. */
static const int kMemoTextSize = 0x7fff;
/* A field text buffer holds the field's length + FileCaps.trailingBytes + 1 bytes and this many
   more: room for a text form wider than the stored value (8 stored digits read as 12/31/1993). */
static const int kFieldTextSlack = 16;

/* Windows code pages by number, as GetTableCodePage gives them and text files are written in. */
static const int32_t kCodePageWindowsAnsi = 1252;
static const int32_t kCodePageDos = 850;
static const int32_t kCodePageUtf8 = 65001;

/* The allocation callback handed to ReadHeader: kind kAllocateDescriptor gives a new
   FieldDescriptor with null name and picture, kAllocateNode a new FieldNode with null links,
   kAllocateBlock a block of size bytes; any other kind gives null. The memory is the program's. */
static const int16_t kAllocateDescriptor = 0;
static const int16_t kAllocateNode = 1;
static const int16_t kAllocateBlock = 2;
typedef void* (*AllocateCallback)(int16_t kind, int16_t size);

/* What a driver or a text side changed in a value so that it could be stored or written: each is
   counted against the record in hand and told in the run's report (DriverHost.noteValue). */
static const int32_t kValueOverflowMark = 1;      /* a number too wide for its field, stored as the mark */
static const int32_t kValueCut = 2;               /* a value cut to its field's length */
static const int32_t kValueNoNumber = 3;          /* a text that is no number, stored empty */
static const int32_t kValueNoDate = 4;            /* a text that is no possible date, stored empty */
static const int32_t kValueCharacterLacking = 5;  /* a character the other code page lacks, written "?" */
static const int32_t kValueLineBreakBlank = 6;    /* a line break the format cannot hold, written as a blank */
static const int32_t kValueMemoUnreadable = 7;    /* a memo that could not be read, taken as empty */
static const int32_t kValueExtraValues = 8;       /* a text record with more values than the file has fields */
static const int32_t kValueMemoBytesLost = 9;     /* bytes a memo file kind cannot hold */
static const int32_t kValueUnwritable = 10;       /* a value written as the format allows, not as it was */
static const int32_t kValueUnclosed = 11;         /* an enclosed text value without its closing delimiter */
static const int32_t kValueZeroBytes = 12;        /* zero bytes in a text, read as blanks (leading: empty) */
static const int32_t kValueStoredNoDate = 13;     /* a stored date that is no possible date, read as empty */
static const int32_t kValueUnknownType = 14;      /* a value of a type the driver does not know, passed as stored */
static const int32_t kValueNoLogical = 15;        /* a text that is no logical value, stored as the unknown mark */
static const int32_t kValueRounded = 16;          /* a number rounded to its field's decimals, a digit lost */
static const int32_t kValueFewerDecimals = 17;    /* a number too wide with its field's decimals, written with fewer */
static const int32_t kValueAfterDelimiter = 18;   /* text after a closing delimiter, kept in its value */
static const int32_t kValueLineBeyondFields = 19; /* a fixed-length line longer than its fields, the rest left out */
static const int32_t kValueCutAtLimit = 20; /* a value longer than the program holds (a memo, a text's value), cut */

/* The host's own data for one loaded driver, opaque to the driver: handed over with the host table
   at AttachHost and passed back as the first argument of every host call. */
typedef struct DriverContext DriverContext;

/* Modes of DriverHost.openFile. */
static const int32_t kHostOpenRead = 0;
static const int32_t kHostOpenReadWrite = 1;
static const int32_t kHostOpenCreate = 2; /* created, or emptied when it is there */

/* The calls a driver makes of its host. A driver takes nothing else from the program but
   K_GETDATE. Descriptors are those the program hands the driver, or those openFile gave. */
typedef struct DriverHost {
    uint32_t version; /* kDriverContractVersion */
    /* Reads up to size bytes at offset: the count read (short at the end of the file), or -1. */
    int64_t (*readAt)(DriverContext* context, int32_t file, void* buffer, uint64_t size, uint64_t offset);
    /* Writes all size bytes at offset: 1, or 0 when that fails. */
    int32_t (*writeAt)(DriverContext* context, int32_t file, const void* buffer, uint64_t size, uint64_t offset);
    /* The file's size, or -1. */
    int64_t (*sizeOf)(DriverContext* context, int32_t file);
    /* 1, or 0 when the file cannot be cut or grown to size. */
    int32_t (*truncateTo)(DriverContext* context, int32_t file, uint64_t size);
    /* Opens a file the driver names itself (a key file) in a kHostOpen... mode: a descriptor, or -1. */
    int32_t (*openFile)(DriverContext* context, const char* name, int32_t mode);
    void (*closeFile)(DriverContext* context, int32_t file);
    /* The existing file named like path in path's folder, whatever the letter case of its last part
       (the exact name first): written into out (outSize bytes, terminator included); 1 when found. */
    int32_t (*findIgnoringCase)(DriverContext* context, const char* path, char* out, uint32_t outSize);
    /* A value of a profile file in the settings folder ("WIN.INI"), fallback when missing; written
       into out as the profile functions do; the number of characters written. */
    uint32_t (*profileString)(DriverContext* context, const char* profile, const char* section, const char* key,
                              const char* fallback, char* out, uint32_t outSize);
    /* The driver changed a value (kValue...); the host counts it against the record in hand. */
    void (*noteValue)(DriverContext* context, int32_t kind);
    /* Room for a memo text of length characters: given the text buffer the program passed to the
       ReadMemo under way, a buffer of at least length + 1 bytes holding the same first bytes, which
       the driver then fills in place of the one it was given; null when there is no room. */
    char* (*memoTextRoom)(DriverContext* context, char* text, uint64_t length);
    /* The number of the transfer run under way (1 and up, a new one for every run), or 0 outside a
       run. What a driver reads of the settings (the date order) it may keep for the length of one
       run; outside a run it reads them at every question. */
    uint64_t (*runNumber)(DriverContext* context);
    /* A number that stays the same for as long as the file reads the same: a file held for a run
       takes a new one at every write or truncation through the host and at every change by another
       program the host notices (at the next block it reads from disk), and never one another file
       had. 0 for a file that is not held, whose figures a driver reads again at every call. A
       driver may keep what it read of a file while the number stays. */
    uint64_t (*fileVersion)(DriverContext* context, int32_t file);
    /* The name the file open on the descriptor has now, written into out (outSize bytes, terminator
       included); 1, or 0 when it has none or it does not fit. */
    int32_t (*fileNameOf)(DriverContext* context, int32_t file, char* out, uint32_t outSize);
} DriverHost;

/* Exported by the program for its drivers: today's date, the year as years since 1900 in 8 bits,
   the month 1-12 and the day 1-31; 1. Looked up by name. */
typedef int16_t (*GetDateFn)(uint8_t* year, uint8_t* month, uint8_t* day);
static const char kGetDateName[] = "K_GETDATE";

/* The driver's exports. Each has its name and the type of a pointer to it. */

/* Takes the host table and the driver's context for every later call: kDriverOk, or a status when
   the driver cannot work with that table (one of another version). The first call of all. */
typedef int16_t (*AttachHostFn)(const DriverHost* host, DriverContext* context);
static const char kAttachHostName[] = "AttachHost";

/* Data-file functions, in binding order. */

/* Fills the capability block. */
typedef int16_t (*GetFileCapsFn)(FileCaps* caps);
static const char kGetFileCapsName[] = "GetFileCaps";
typedef int16_t (*GetNumberofRecordsFn)(int16_t file, uint32_t* count);
static const char kGetNumberofRecordsName[] = "GetNumberofRecords";
/* Builds the field list from the file's header through allocate, with each node's record offset,
   and stores the record length, the driver's header value and the record count. */
typedef int16_t (*ReadHeaderFn)(int16_t file, const char* fileName, FieldNode** fields, uint32_t* recordLength,
                                uint32_t* header, uint32_t* recordCount, AllocateCallback allocate);
static const char kReadHeaderName[] = "ReadHeader";
/* Writes the header of a new table with the field list, setting each node's offset, the record
   length, the header value and the record count. */
typedef int16_t (*WriteHeaderFn)(int16_t file, const char* fileName, FieldNode** fields, uint32_t* recordLength,
                                 uint32_t* header, uint32_t* recordCount);
static const char kWriteHeaderName[] = "WriteHeader";
/* ReadRecord, WriteRecord, DeleteRecord and UndeleteRecord. ReadRecord gives kDriverNoRecord for a
   record that is not there; WriteRecord with record number 0 appends and stores the new number and
   count. */
typedef int16_t (*RecordFn)(int16_t file, uint32_t* recordNumber, char* recordBuffer, uint32_t* recordLength,
                            uint32_t* header, uint32_t* recordCount, int16_t* deletedFlag);
static const char kReadRecordName[] = "ReadRecord";
static const char kWriteRecordName[] = "WriteRecord";
static const char kDeleteRecordName[] = "DeleteRecord";
static const char kUndeleteRecordName[] = "UndeleteRecord";
/* The record holding that byte of the file, 0 for none. */
typedef int32_t (*ByteOffsetToRecordNumberFn)(const int64_t* byteOffset, const uint32_t* header, const void* reserved);
static const char kByteOffsetToRecordNumberName[] = "ByteOffsetToRecordNumber";
/* Stores the byte offset of the record in the file: 1, or 0 for an unknown header or record 0. */
typedef int32_t (*RecordNumberToByteOffsetFn)(const uint32_t* recordNumber, const uint32_t* header,
                                              int64_t* byteOffset);
static const char kRecordNumberToByteOffsetName[] = "RecordNumberToByteOffset";
/* ProcessFieldRead (stored bytes to text) and ProcessFieldWrite (text to stored bytes), in place in
   a buffer of the field text's size (kFieldTextSlack); the buffer. */
typedef char* (*ProcessFieldFn)(char* text, int16_t length, uint32_t type);
static const char kProcessFieldReadName[] = "ProcessFieldRead";
static const char kProcessFieldWriteName[] = "ProcessFieldWrite";
/* Frees the memo a reference names. */
typedef int16_t (*RemoveMemoFn)(int16_t memoFile, const char* reference, const uint32_t* recordLength);
static const char kRemoveMemoName[] = "RemoveMemo";
/* ReadMemo fills the text buffer (kMemoTextSize bytes, or more: it asks the host's memoTextRoom for
   room for a longer memo) from the memo the reference names; WriteMemo stores the zero-terminated
   text, of any length, and writes its reference back. The reference has FileCaps.memoReferenceWidth
   characters and is zero-terminated. */
typedef int16_t (*MemoFn)(int16_t memoFile, char* text, char* reference, uint32_t recordLength);
static const char kReadMemoName[] = "ReadMemo";
static const char kWriteMemoName[] = "WriteMemo";
/* MemoFileReadHeader and MemoFileWriteHeader. */
typedef int16_t (*MemoHeaderFn)(int16_t memoFile, const char* memoFileName);
static const char kMemoFileReadHeaderName[] = "MemoFileReadHeader";
static const char kMemoFileWriteHeaderName[] = "MemoFileWriteHeader";
/* The buffer (kDriverNameBufferSize bytes) holds the data file name on entry and the memo file name
   on return. The result is not looked at. */
typedef int16_t (*GetMemoFileNameFn)(char* nameBuffer);
static const char kGetMemoFileNameName[] = "GetMemoFileName";
/* Writes a key file name (kDriverNameBufferSize bytes) and returns nonzero, or returns 0. */
typedef int32_t (*GetIndexFileNameFn)(char* keyFileName, const char* dataFileName, FieldDescriptor* field);
static const char kGetIndexFileNameName[] = "GetIndexFileName";

/* Key-file functions. */

/* Opens (create 0) or makes (create 1) a key file: an index handle, 0 when it fails. The program
   passes 1 as reserved. */
typedef int32_t (*CreateIndexFn)(const char* fileName, int16_t keyLength, int16_t keyKind, int16_t reserved,
                                 int16_t create);
static const char kCreateIndexName[] = "CreateIndex";
/* DeleteIndex ends the use of a key file, ClearKeyFile empties it, GetKeyError gives the status of
   its last key operation. */
typedef int16_t (*IndexFn)(int32_t handle);
static const char kDeleteIndexName[] = "DeleteIndex";
static const char kClearKeyFileName[] = "ClearKeyFile";
static const char kGetKeyErrorName[] = "GetKeyError";
/* SetKeyError and SetKeyDupes. */
typedef int16_t (*IndexValueFn)(int32_t handle, int16_t value);
static const char kSetKeyErrorName[] = "SetKeyError";
static const char kSetKeyDupesName[] = "SetKeyDupes";
/* AddKey, RemoveKey and SearchExactKey: a key text and a record number. */
typedef int16_t (*KeyValueFn)(int32_t handle, const char* key, uint32_t recordNumber);
static const char kAddKeyName[] = "AddKey";
static const char kRemoveKeyName[] = "RemoveKey";
static const char kSearchExactKeyName[] = "SearchExactKey";
/* SearchKey, FirstKey, LastKey, NextKey and PreviousKey: a key text buffer (key length + 1 bytes)
   and where the record number is returned; nonzero when positioned. */
typedef int16_t (*KeyPositionFn)(int32_t handle, char* key, uint32_t* recordNumber);
static const char kSearchKeyName[] = "SearchKey";
static const char kFirstKeyName[] = "FirstKey";
static const char kLastKeyName[] = "LastKey";
static const char kNextKeyName[] = "NextKey";
static const char kPreviousKeyName[] = "PreviousKey";

/* Optional exports: the program looks for them by name, without a message, and does without them. */

/* The Windows code page of a table's texts (1252, 850, 437, ...), 0 when the table does not say. */
typedef int32_t (*GetTableCodePageFn)(int16_t file, const char* fileName);
static const char kGetTableCodePageName[] = "GetTableCodePage";
/* The code page the next WriteHeader marks a new table with (0: the driver's own choice). */
typedef void (*SetNewTableCodePageFn)(int32_t codePage);
static const char kSetNewTableCodePageName[] = "SetNewTableCodePage";
/* The driver's own words for the status its last call returned, naming what is wrong; with status
   0, for a table its last ReadHeader could read only in part. Written into text (size bytes,
   terminator included); 1 when there are words, else 0. */
typedef int32_t (*GetStatusTextFn)(int16_t status, char* text, uint32_t size);
static const char kGetStatusTextName[] = "GetStatusText";
/* kDriverOk when the driver may append to and empty the open table; else a status, with its words. */
typedef int16_t (*CheckTableChangeFn)(int16_t file);
static const char kCheckTableChangeName[] = "CheckTableChange";
/* The texts of every field of a record the program holds (as ReadRecord left it), in field order,
   each as ProcessFieldRead would give it for the field's stored bytes (empty for a value whose first
   byte is zero, and for a memo field or a field without text bits), zero-terminated, one after the
   other in texts (textsSize bytes), and each text's length (its bytes before its zero) in lengths,
   one for each field, room for count. The number of bytes used, or 0 when they do not fit, the
   record has more fields than count or the header value is not known; the program then asks field
   by field. */
typedef uint32_t (*GetMeasuredRecordTextsFn)(const char* recordBuffer, uint32_t* recordLength, uint32_t* header,
                                             char* texts, uint32_t textsSize, uint32_t* lengths, uint32_t count);
static const char kGetMeasuredRecordTextsName[] = "GetMeasuredRecordTexts";
/* The texts GetMeasuredRecordTexts gives, each where it lies rather than copied: a text that is the
   field's bytes in the record buffer as they are (a character, numeric or logical value without a
   zero byte, up to the zero bytes that end it) is given by its place in recordBuffer, any other is
   written into texts (textsSize bytes) as GetMeasuredRecordTexts writes it and given by its place
   there. For each field in order, where its text starts in starts and its length in lengths, room
   for count; a text in the record buffer is followed by the buffer's next bytes, not by a zero
   byte. The texts hold while the record buffer and texts stay as they are. 1 when every field has
   its text, else 0 where GetMeasuredRecordTexts gives 0; what the driver notes of a value it notes
   as GetMeasuredRecordTexts does. */
typedef int32_t (*GetRecordTextViewsFn)(const char* recordBuffer, uint32_t* recordLength, uint32_t* header, char* texts,
                                        uint32_t textsSize, const char** starts, uint32_t* lengths, uint32_t count);
static const char kGetRecordTextViewsName[] = "GetRecordTextViews";
/* The bytes of a binary value (kFieldBinaryValue): field is the field's bytes in the record buffer,
   which hold its reference. Copies at most size bytes of the value into bytes and returns its whole
   length (0 for none, so a caller may ask once with size 0 for the room it needs), or the negative
   of a status when it cannot be read. */
typedef int64_t (*ReadBinaryValueFn)(int16_t memoFile, const char* field, uint32_t type, char* bytes, uint64_t size);
static const char kReadBinaryValueName[] = "ReadBinaryValue";
/* Stores length bytes as a new binary value in the memo file and its reference into field (the
   field's bytes in the record buffer); length 0 stores none. A status. */
typedef int16_t (*WriteBinaryValueFn)(int16_t memoFile, const char* bytes, uint64_t length, char* field, uint32_t type);
static const char kWriteBinaryValueName[] = "WriteBinaryValue";
/* ProcessFieldWrite that tells what it stored: kStoredOverflowMark when it stored the field's
   overflow mark for a text that was not the mark (a number too wide for the field), else 0. A
   program that has it need not read each number back to learn so. */
typedef int32_t (*WriteFieldTextFn)(char* text, int16_t length, uint32_t type);
static const char kWriteFieldTextName[] = "WriteFieldText";
static const int32_t kStoredOverflowMark = 1;
/* Copy as stored, between two tables of this driver (or within one). CopyStoredValue moves the value
   of the field at fromOffset (its FieldNode's offset) of one record buffer, as ReadRecord or another
   CopyStoredValue left it, into the field at toOffset of another, so that WriteRecord stores the
   bytes the first table stores, with its null: nothing re-encoded, nothing judged. 1 when it moved
   them; 0, nothing changed, when the two fields do not store their values alike (another type,
   width or decimals, a memo reference, an unknown header or record length), and the program then
   puts the value's text. Memos pass as their bytes (ReadBinaryValue and WriteBinaryValue work on
   memo fields too). With kCopyKeepsNumbers in flags an autoincrement field keeps the number copied
   (a table made from the input's structure); without it the table numbers the record as any new
   one. */
typedef int32_t (*CopyStoredValueFn)(const char* fromRecord, const uint32_t* fromRecordLength,
                                     const uint32_t* fromHeader, int32_t fromOffset, char* toRecord,
                                     const uint32_t* toRecordLength, const uint32_t* toHeader, int32_t toOffset,
                                     int32_t flags);
static const char kCopyStoredValueName[] = "CopyStoredValue";
static const int32_t kCopyKeepsNumbers = 1;
/* WriteHeader of a new table made from the structure of another table of this driver, whose header
   value is sourceHeader and whose data file is sourceFileName: when the fields given are still those
   ReadHeader gave of it (names, types and lengths, in order), the new table gets its version, its
   descriptors as they are stored (type letters, widths, decimals, flags, a _NullFlags field, a
   backlink area) and its code page, in the header and, when the source has a .cpg file, in one
   beside the new table; no records, no index claimed. Other fields are written as WriteHeader
   writes them. The same results as WriteHeader. */
typedef int16_t (*WriteHeaderLikeFn)(int16_t file, const char* fileName, FieldNode** fields, uint32_t* recordLength,
                                     uint32_t* header, uint32_t* recordCount, const uint32_t* sourceHeader,
                                     const char* sourceFileName);
static const char kWriteHeaderLikeName[] = "WriteHeaderLike";
/* Memos and binary values as their memo file keeps them, for a copy between tables of this driver:
   ReadStoredMemo is ReadBinaryValue that also gives, in blockType, the type of the block that holds
   the value as a FoxPro memo file marks it (kMemoBlockPicture, kMemoBlockText, kMemoBlockObject, or
   any other number stored there); a memo file without block types gives kMemoBlockText.
   WriteStoredMemo is WriteBinaryValue that stores the value in a block of that type, in a memo file
   that keeps block types. A program without them copies the bytes alone, which WriteBinaryValue
   stores in a text block. */
typedef int64_t (*ReadStoredMemoFn)(int16_t memoFile, const char* field, uint32_t type, char* bytes, uint64_t size,
                                    uint32_t* blockType);
static const char kReadStoredMemoName[] = "ReadStoredMemo";
typedef int16_t (*WriteStoredMemoFn)(int16_t memoFile, const char* bytes, uint64_t length, char* field, uint32_t type,
                                     uint32_t blockType);
static const char kWriteStoredMemoName[] = "WriteStoredMemo";
static const uint32_t kMemoBlockPicture = 0;
static const uint32_t kMemoBlockText = 1;
static const uint32_t kMemoBlockObject = 2;
/* Records moved as they are stored, a block at a time, from one table of this driver into another
   whose records it stores alike: what a copy as stored of every field of a record does, without a
   call for each record or field. StoresRecordsAlike is 1 when the records of the table whose header
   value is from may be appended to the table of header as they are stored (one layout, and no memo
   reference or autoincrement number that the other table must make its own), else 0.
   ReadStoredRecords reads the records from firstNumber on, as many as fit in size bytes of bytes
   and are there, and copies those not deleted into bytes one after the other, each as the file
   stores it (*storedLength bytes), their number in copied, the table's record count in
   recordCount: the number of records read, deleted ones included; 0 when firstNumber is 0 or past
   the end; the negative of a status when the first cannot be read. AppendStoredRecords appends
   count records so copied, each storedLength bytes one after the other in bytes, to the table of
   header, with the end-of-file mark and the count after them as WriteRecord writes them, and gives
   the new count in recordCount; kDriverBadPointer, nothing written, when StoresRecordsAlike would
   say 0. A program without them copies record by record. */
typedef int32_t (*StoresRecordsAlikeFn)(const uint32_t* header, const uint32_t* from);
static const char kStoresRecordsAlikeName[] = "StoresRecordsAlike";
typedef int32_t (*ReadStoredRecordsFn)(int16_t file, const uint32_t* header, uint32_t firstNumber, char* bytes,
                                       uint32_t size, uint32_t* storedLength, uint32_t* copied, uint32_t* recordCount);
static const char kReadStoredRecordsName[] = "ReadStoredRecords";
typedef int16_t (*AppendStoredRecordsFn)(int16_t file, const uint32_t* header, const uint32_t* from, const char* bytes,
                                         uint32_t count, uint32_t* recordCount);
static const char kAppendStoredRecordsName[] = "AppendStoredRecords";
/* The records of its table a key file holds the keys of, which the program tells it after each
   change that reached the table (the records of a run, once they are on the disk): the key file
   writes what changed in it, then its header with the count, and gives the count again when it is
   next opened, so that a key file behind or ahead of its table is known and made again. Nonzero on
   success. A program without it cannot tell such a key file. */
typedef int16_t (*SetKeyRecordCountFn)(int32_t handle, uint32_t recordCount);
static const char kSetKeyRecordCountName[] = "SetKeyRecordCount";
/* The count SetKeyRecordCount last wrote into the open key file: nonzero when the file holds one. */
typedef int16_t (*GetKeyRecordCountFn)(int32_t handle, uint32_t* recordCount);
static const char kGetKeyRecordCountName[] = "GetKeyRecordCount";
/* Whether the named file is one of the driver's key files, of any version, or may be made one (it
   is empty): 1; 0 for another program's file, which the program must not write a key file over. */
typedef int32_t (*IsKeyFileFn)(const char* fileName);
static const char kIsKeyFileName[] = "IsKeyFile";

/* Production indexes. A table whose header declares a production index the driver keeps up to
   date (a structural compound index) has it opened by CheckTableChange, which refuses, with words,
   one the driver cannot keep; the driver then brings it up to date at every change of the table. */

/* The records the driver must read to make the production index of the table open on file agree
   with them again (some of its tags do not: a run stopped between the records and their keys): the
   table's record count, or 0 when the index is right or the table has none. Asked after
   CheckTableChange; without it, the driver does that work at the first change, without a meter. */
typedef uint32_t (*GetTableIndexWorkFn)(int16_t file);
static const char kGetTableIndexWorkName[] = "GetTableIndexWork";
/* Called by RebuildTableIndex after each record it reads, with the context it was handed: nonzero
   to go on, 0 to stop. */
typedef int32_t (*TableIndexStepFn)(void* context);
/* Makes the tags that disagree with the records anew, calling step after each record: kDriverOk,
   with words for the user (GetStatusText with status 0) saying what was made anew; or, when step
   stopped it or a read failed, a status with its words, and the table must not be changed. */
typedef int16_t (*RebuildTableIndexFn)(int16_t file, TableIndexStepFn step, void* stepContext);
static const char kRebuildTableIndexName[] = "RebuildTableIndex";
/* Writes what the driver holds of the production index of the table open on file and lets it go:
   called once the table's records are written (after the table's files are written back at the end
   of a run) and when the table is closed. kDriverOk, or a status with words. Within a run the
   driver holds the index's changes until then; without the call, the index is left behind the
   records, and the next change makes it anew. */
typedef int16_t (*CloseTableIndexFn)(int16_t file);
static const char kCloseTableIndexName[] = "CloseTableIndex";

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif /* FERNWICK_DRIVER_CONTRACT_H */
