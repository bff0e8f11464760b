// Test support for the xBase driver: the driver loaded from build/bin and a small
// table that drives the driver the way the table engine does (a file opened per call, buffers sized
// from the field list).
#pragma once

#include "contract/driver_contract.h"
#include "tests/support/file_contents.h"
#include "tests/support/peer_command.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/stored_table.h"

#include <cstdint>
#include <string>
#include <vector>

// The date K_GETDATE reports in the tests: 5 March 1996.
constexpr std::uint8_t kTestYear = 96;
constexpr std::uint8_t kTestMonth = 3;
constexpr std::uint8_t kTestDay = 5;

// A logical field, as the driver reports it: a character field with the logical bit (0x4).
constexpr std::uint32_t kLogical = 0x5;

struct VmqDriver {
    GetFileCapsFn GetFileCaps;
    GetNumberofRecordsFn GetNumberofRecords;
    ReadHeaderFn ReadHeader;
    WriteHeaderFn WriteHeader;
    RecordFn ReadRecord, WriteRecord, DeleteRecord, UndeleteRecord;
    ByteOffsetToRecordNumberFn ByteOffsetToRecordNumber;
    RecordNumberToByteOffsetFn RecordNumberToByteOffset;
    ProcessFieldFn ProcessFieldRead, ProcessFieldWrite;
    RemoveMemoFn RemoveMemo;
    MemoFn ReadMemo, WriteMemo;
    MemoHeaderFn MemoFileReadHeader, MemoFileWriteHeader;
    GetMemoFileNameFn GetMemoFileName;
    GetIndexFileNameFn GetIndexFileName;
    CreateIndexFn CreateIndex;
    IndexFn DeleteIndex, ClearKeyFile, GetKeyError;
    IndexValueFn SetKeyError, SetKeyDupes;
    KeyValueFn AddKey, RemoveKey, SearchExactKey;
    KeyPositionFn SearchKey, FirstKey, LastKey, NextKey, PreviousKey;
};

// The loaded driver; the test fails when it cannot be loaded.
const VmqDriver& vmq();
// One of the driver's optional exports, null when it has none of that name.
void* driverSymbol(const char* name);
// The engine's allocation callback, from memory that lives to the end of the test program.
void* testAllocate(std::int16_t kind, std::int16_t size);

struct FieldShape {
    std::string name;
    std::uint32_t type;
    std::uint16_t length;
    std::uint8_t decimals = 0;
    std::uint16_t keyFlag = 0;
};

// One table, driven through the driver as the engine drives it.
class TestTable {
public:
    explicit TestTable(std::string path) : path_(std::move(path)) {}
    // Writes a new table with these fields into an empty file, then reads its header.
    std::int16_t create(const std::vector<FieldShape>& fields);
    std::int16_t open();

    const std::string& path() const { return path_; }
    std::string memoPath() const;
    FieldNode* field(const std::string& name) const;
    std::vector<FieldDescriptor*> descriptors() const;
    std::uint32_t recordLength() const { return recordLength_; }
    std::uint32_t count() const { return count_; }
    std::uint32_t number() const { return number_; }
    std::int16_t deleted() const { return deleted_; }
    std::vector<char>& buffer() { return buffer_; }

    void blank();
    void put(const std::string& name, const std::string& text);
    std::string get(const std::string& name) const;
    // The texts of every field of the record read, in order, as the optional GetMeasuredRecordTexts
    // gives them, each cut at the length it tells; empty when it gives none.
    std::vector<std::string> recordTexts() const;
    // The same texts as the optional GetRecordTextViews gives them where they lie; empty when it
    // gives none.
    std::vector<std::string> recordTextViews() const;
    void putMemo(const std::string& name, const std::string& text);
    std::string getMemo(const std::string& name, std::int16_t* status = nullptr) const;
    std::int16_t append();
    std::int16_t update();
    std::int16_t read(std::uint32_t number);
    std::int16_t recordCount(std::uint32_t& count) const;
    std::int16_t markDeleted(bool deleted);
    // Empties the file and writes the header again from the fields read, as the engine empties a
    // table; then reads it.
    std::int16_t rewriteHeader();

private:
    std::int16_t recordCall(RecordFn function, int mode);

    std::string path_;
    FieldNode* fields_ = nullptr;
    std::uint32_t recordLength_ = 0;
    std::uint32_t header_ = 0;
    std::uint32_t count_ = 0;
    std::uint32_t number_ = 0;
    std::int16_t deleted_ = 0;
    std::vector<char> buffer_;
};

// The driver's words for the status its last call returned (GetStatusText); "" for none.
std::string driverWords(std::int16_t status);
// The driver's CheckTableChange on the file.
std::int16_t checkTableChange(const std::string& path);
