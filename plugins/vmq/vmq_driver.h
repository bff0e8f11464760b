// The functions the driver exports, with the names, arguments and results of the driver contract
// (contract/driver_contract.h); the checks at the end hold each to the contract's type.
//
// Record buffers: byte 0 is the deleted mark ('*' deleted, ' ' live), then the fields in header order,
// each as wide as its reported length (see table_layout.h). The header value is the handle of the
// table's layout, set by ReadHeader and WriteHeader.
#pragma once

#include "contract/driver_contract.h"

#include <cstdint>
#include <type_traits>

#define VMQ_EXPORT extern "C" __attribute__((visibility("default")))

// Keeps the program's host table for every later call; called once at load, before any other.
VMQ_EXPORT std::int16_t AttachHost(const DriverHost* host, DriverContext* context);
VMQ_EXPORT std::int16_t GetFileCaps(FileCaps* caps);
VMQ_EXPORT std::int16_t GetNumberofRecords(std::int16_t file, std::uint32_t* count);
VMQ_EXPORT std::int16_t ReadHeader(std::int16_t file, const char* fileName, FieldNode** fields,
                                   std::uint32_t* recordLength, std::uint32_t* header, std::uint32_t* recordCount,
                                   AllocateCallback allocate);
// Writes the header of a new table into an empty file: dBASE III (0x03), or with a memo field 0x83 and
// a dBASE III memo file; FoxPro 2.x (0xF5) when a FoxPro memo file of the table is already there.
VMQ_EXPORT std::int16_t WriteHeader(std::int16_t file, const char* fileName, FieldNode** fields,
                                    std::uint32_t* recordLength, std::uint32_t* header, std::uint32_t* recordCount);
VMQ_EXPORT std::int16_t ReadRecord(std::int16_t file, std::uint32_t* recordNumber, char* recordBuffer,
                                   std::uint32_t* recordLength, std::uint32_t* header, std::uint32_t* recordCount,
                                   std::int16_t* deletedFlag);
VMQ_EXPORT std::int16_t WriteRecord(std::int16_t file, std::uint32_t* recordNumber, char* recordBuffer,
                                    std::uint32_t* recordLength, std::uint32_t* header, std::uint32_t* recordCount,
                                    std::int16_t* deletedFlag);
VMQ_EXPORT std::int16_t DeleteRecord(std::int16_t file, std::uint32_t* recordNumber, char* recordBuffer,
                                     std::uint32_t* recordLength, std::uint32_t* header, std::uint32_t* recordCount,
                                     std::int16_t* deletedFlag);
VMQ_EXPORT std::int16_t UndeleteRecord(std::int16_t file, std::uint32_t* recordNumber, char* recordBuffer,
                                       std::uint32_t* recordLength, std::uint32_t* header, std::uint32_t* recordCount,
                                       std::int16_t* deletedFlag);
VMQ_EXPORT std::int32_t ByteOffsetToRecordNumber(const std::int64_t* byteOffset, const std::uint32_t* header,
                                                 const void* reserved);
VMQ_EXPORT std::int32_t RecordNumberToByteOffset(const std::uint32_t* recordNumber, const std::uint32_t* header,
                                                 std::int64_t* byteOffset);
VMQ_EXPORT char* ProcessFieldRead(char* text, std::int16_t length, std::uint32_t type);
// All field texts of a record in one call.
VMQ_EXPORT std::uint32_t GetMeasuredRecordTexts(const char* recordBuffer, std::uint32_t* recordLength,
                                                std::uint32_t* header, char* texts, std::uint32_t textsSize,
                                                std::uint32_t* lengths, std::uint32_t count);
// The same texts, those that need no change where they lie in the record buffer.
VMQ_EXPORT std::int32_t GetRecordTextViews(const char* recordBuffer, std::uint32_t* recordLength, std::uint32_t* header,
                                           char* texts, std::uint32_t textsSize, const char** starts,
                                           std::uint32_t* lengths, std::uint32_t count);
VMQ_EXPORT char* ProcessFieldWrite(char* text, std::int16_t length, std::uint32_t type);
// Memos are never rewritten in place, so there is nothing to remove: success.
VMQ_EXPORT std::int16_t RemoveMemo(std::int16_t memoFile, const char* reference, const std::uint32_t* recordLength);
VMQ_EXPORT std::int16_t ReadMemo(std::int16_t memoFile, char* text, char* reference, std::uint32_t recordLength);
VMQ_EXPORT std::int16_t WriteMemo(std::int16_t memoFile, char* text, char* reference, std::uint32_t recordLength);
// Binary values (G, P, W): the field's bytes in the record buffer are its 10-digit reference.
VMQ_EXPORT std::int64_t ReadBinaryValue(std::int16_t memoFile, const char* field, std::uint32_t type, char* bytes,
                                        std::uint64_t size);
VMQ_EXPORT std::int16_t WriteBinaryValue(std::int16_t memoFile, const char* bytes, std::uint64_t length, char* field,
                                         std::uint32_t type);
VMQ_EXPORT std::int64_t ReadStoredMemo(std::int16_t memoFile, const char* field, std::uint32_t type, char* bytes,
                                       std::uint64_t size, std::uint32_t* blockType);
VMQ_EXPORT std::int16_t WriteStoredMemo(std::int16_t memoFile, const char* bytes, std::uint64_t length, char* field,
                                        std::uint32_t type, std::uint32_t blockType);
VMQ_EXPORT std::int16_t MemoFileReadHeader(std::int16_t memoFile, const char* memoFileName);
VMQ_EXPORT std::int16_t MemoFileWriteHeader(std::int16_t memoFile, const char* memoFileName);
VMQ_EXPORT std::int16_t GetMemoFileName(char* nameBuffer);
// Returns 0: key files take the engine's names.
VMQ_EXPORT std::int32_t GetIndexFileName(char* keyFileName, const char* dataFileName, FieldDescriptor* field);

// Key files. The fourth argument of CreateIndex is not used.
VMQ_EXPORT std::int32_t CreateIndex(const char* fileName, std::int16_t keyLength, std::int16_t keyKind,
                                    std::int16_t fourth, std::int16_t create);
VMQ_EXPORT std::int16_t DeleteIndex(std::int32_t handle);
VMQ_EXPORT std::int16_t ClearKeyFile(std::int32_t handle);
VMQ_EXPORT std::int16_t GetKeyError(std::int32_t handle);
VMQ_EXPORT std::int16_t SetKeyError(std::int32_t handle, std::int16_t value);
VMQ_EXPORT std::int16_t SetKeyDupes(std::int32_t handle, std::int16_t value);
VMQ_EXPORT std::int16_t AddKey(std::int32_t handle, const char* key, std::uint32_t recordNumber);
VMQ_EXPORT std::int16_t RemoveKey(std::int32_t handle, const char* key, std::uint32_t recordNumber);
VMQ_EXPORT std::int16_t SearchExactKey(std::int32_t handle, const char* key, std::uint32_t recordNumber);
VMQ_EXPORT std::int16_t SearchKey(std::int32_t handle, char* key, std::uint32_t* recordNumber);
VMQ_EXPORT std::int16_t FirstKey(std::int32_t handle, char* key, std::uint32_t* recordNumber);
VMQ_EXPORT std::int16_t LastKey(std::int32_t handle, char* key, std::uint32_t* recordNumber);
VMQ_EXPORT std::int16_t NextKey(std::int32_t handle, char* key, std::uint32_t* recordNumber);
VMQ_EXPORT std::int16_t PreviousKey(std::int32_t handle, char* key, std::uint32_t* recordNumber);

// Optional exports. The code page of a table: its language-driver byte, else the .cpg
// file beside it; a new table is marked with the code page last set (Windows ANSI unless told).
VMQ_EXPORT std::int32_t GetTableCodePage(std::int16_t file, const char* fileName);
VMQ_EXPORT void SetNewTableCodePage(std::int32_t codePage);
VMQ_EXPORT std::int32_t GetStatusText(std::int16_t status, char* text, std::uint32_t size);
// A table that declares a production index is appended to and emptied with its structural .cdx
// brought up to date (table_index.h); one whose index the driver cannot keep (a dBASE .mdx, a tag on
// an expression it cannot compute) is read as any table but not changed.
VMQ_EXPORT std::int16_t CheckTableChange(std::int16_t file);
VMQ_EXPORT std::uint32_t GetTableIndexWork(std::int16_t file);
VMQ_EXPORT std::int16_t RebuildTableIndex(std::int16_t file, TableIndexStepFn step, void* stepContext);
VMQ_EXPORT std::int16_t CloseTableIndex(std::int16_t file);
// ProcessFieldWrite, telling of the overflow mark it stored.
VMQ_EXPORT std::int32_t WriteFieldText(char* text, std::int16_t length, std::uint32_t type);
// Copy as stored (the contract): a field's stored image from one record buffer into another's, and a
// new table with the descriptors and code page of another.
VMQ_EXPORT std::int32_t CopyStoredValue(const char* fromRecord, const std::uint32_t* fromRecordLength,
                                        const std::uint32_t* fromHeader, std::int32_t fromOffset, char* toRecord,
                                        const std::uint32_t* toRecordLength, const std::uint32_t* toHeader,
                                        std::int32_t toOffset, std::int32_t flags);
VMQ_EXPORT std::int16_t WriteHeaderLike(std::int16_t file, const char* fileName, FieldNode** fields,
                                        std::uint32_t* recordLength, std::uint32_t* header, std::uint32_t* recordCount,
                                        const std::uint32_t* sourceHeader, const char* sourceFileName);
VMQ_EXPORT std::int32_t StoresRecordsAlike(const std::uint32_t* header, const std::uint32_t* from);
VMQ_EXPORT std::int32_t ReadStoredRecords(std::int16_t file, const std::uint32_t* header, std::uint32_t firstNumber,
                                          char* bytes, std::uint32_t size, std::uint32_t* storedLength,
                                          std::uint32_t* copied, std::uint32_t* recordCount);
VMQ_EXPORT std::int16_t AppendStoredRecords(std::int16_t file, const std::uint32_t* header, const std::uint32_t* from,
                                            const char* bytes, std::uint32_t count, std::uint32_t* recordCount);
// The key file's pages, then its header with the count (key_tree.h).
VMQ_EXPORT std::int16_t SetKeyRecordCount(std::int32_t handle, std::uint32_t recordCount);
VMQ_EXPORT std::int16_t GetKeyRecordCount(std::int32_t handle, std::uint32_t* recordCount);
// A file of 0 bytes, one with the key file mark, or one whose first root was written before its
// header.
VMQ_EXPORT std::int32_t IsKeyFile(const char* fileName);

// Whether an export has the contract's type.
template <auto Export, typename Contract>
constexpr bool kOfContract = std::is_same_v<decltype(Export), Contract>;
static_assert(kOfContract<&AttachHost, AttachHostFn>);
static_assert(kOfContract<&GetFileCaps, GetFileCapsFn>);
static_assert(kOfContract<&GetNumberofRecords, GetNumberofRecordsFn>);
static_assert(kOfContract<&ReadHeader, ReadHeaderFn>);
static_assert(kOfContract<&WriteHeader, WriteHeaderFn>);
static_assert(kOfContract<&ReadRecord, RecordFn>);
static_assert(kOfContract<&WriteRecord, RecordFn>);
static_assert(kOfContract<&DeleteRecord, RecordFn>);
static_assert(kOfContract<&UndeleteRecord, RecordFn>);
static_assert(kOfContract<&ByteOffsetToRecordNumber, ByteOffsetToRecordNumberFn>);
static_assert(kOfContract<&RecordNumberToByteOffset, RecordNumberToByteOffsetFn>);
static_assert(kOfContract<&ProcessFieldRead, ProcessFieldFn>);
static_assert(kOfContract<&ProcessFieldWrite, ProcessFieldFn>);
static_assert(kOfContract<&RemoveMemo, RemoveMemoFn>);
static_assert(kOfContract<&ReadMemo, MemoFn>);
static_assert(kOfContract<&WriteMemo, MemoFn>);
static_assert(kOfContract<&MemoFileReadHeader, MemoHeaderFn>);
static_assert(kOfContract<&MemoFileWriteHeader, MemoHeaderFn>);
static_assert(kOfContract<&GetMemoFileName, GetMemoFileNameFn>);
static_assert(kOfContract<&GetIndexFileName, GetIndexFileNameFn>);
static_assert(kOfContract<&CreateIndex, CreateIndexFn>);
static_assert(kOfContract<&DeleteIndex, IndexFn>);
static_assert(kOfContract<&ClearKeyFile, IndexFn>);
static_assert(kOfContract<&GetKeyError, IndexFn>);
static_assert(kOfContract<&SetKeyError, IndexValueFn>);
static_assert(kOfContract<&SetKeyDupes, IndexValueFn>);
static_assert(kOfContract<&AddKey, KeyValueFn>);
static_assert(kOfContract<&RemoveKey, KeyValueFn>);
static_assert(kOfContract<&SearchExactKey, KeyValueFn>);
static_assert(kOfContract<&SearchKey, KeyPositionFn>);
static_assert(kOfContract<&FirstKey, KeyPositionFn>);
static_assert(kOfContract<&LastKey, KeyPositionFn>);
static_assert(kOfContract<&NextKey, KeyPositionFn>);
static_assert(kOfContract<&PreviousKey, KeyPositionFn>);
static_assert(kOfContract<&GetTableCodePage, GetTableCodePageFn>);
static_assert(kOfContract<&SetNewTableCodePage, SetNewTableCodePageFn>);
static_assert(kOfContract<&GetStatusText, GetStatusTextFn>);
static_assert(kOfContract<&CheckTableChange, CheckTableChangeFn>);
static_assert(kOfContract<&GetMeasuredRecordTexts, GetMeasuredRecordTextsFn>);
static_assert(kOfContract<&GetRecordTextViews, GetRecordTextViewsFn>);
static_assert(kOfContract<&ReadBinaryValue, ReadBinaryValueFn>);
static_assert(kOfContract<&WriteBinaryValue, WriteBinaryValueFn>);
static_assert(kOfContract<&ReadStoredMemo, ReadStoredMemoFn>);
static_assert(kOfContract<&WriteStoredMemo, WriteStoredMemoFn>);
static_assert(kOfContract<&WriteFieldText, WriteFieldTextFn>);
static_assert(kOfContract<&CopyStoredValue, CopyStoredValueFn>);
static_assert(kOfContract<&WriteHeaderLike, WriteHeaderLikeFn>);
static_assert(kOfContract<&StoresRecordsAlike, StoresRecordsAlikeFn>);
static_assert(kOfContract<&ReadStoredRecords, ReadStoredRecordsFn>);
static_assert(kOfContract<&AppendStoredRecords, AppendStoredRecordsFn>);
static_assert(kOfContract<&GetTableIndexWork, GetTableIndexWorkFn>);
static_assert(kOfContract<&RebuildTableIndex, RebuildTableIndexFn>);
static_assert(kOfContract<&CloseTableIndex, CloseTableIndexFn>);
static_assert(kOfContract<&SetKeyRecordCount, SetKeyRecordCountFn>);
static_assert(kOfContract<&GetKeyRecordCount, GetKeyRecordCountFn>);
static_assert(kOfContract<&IsKeyFile, IsKeyFileFn>);
