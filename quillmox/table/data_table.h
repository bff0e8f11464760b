// One data file opened through a file-access driver library: its field list, its record buffer with
// the copy of the record as last read or written, its memo texts and its key files.
//
// The table composes what it holds: its files (table_files.h), its fields (table_fields.h), its
// record (record_buffer.h), its memo texts (memo_texts.h) and its key files (key_files.h), each with
// its own state, and its messages with its last error (table_messages.h); the operations below use
// them together.
//
// The table is one side of a transfer (quillmox/side/side.h): it answers the side's operations
// itself.
//
// The table keeps no file open between operations: each operation reopens the data file (or memo
// file) from the reopen record OpenFile filled when the file was first found or created, calls the
// driver and closes the file again. Construction never fails as a whole: a step that fails shows its
// message and leaves the table with what was set up so far (with no fields and no records when the
// driver library did not load). Failing operations show their own message and return false; the
// code stays in lastError.
#pragma once

#include "platform/file/write_lock.h"
#include "quillmox/driver/driver_index.h"
#include "quillmox/driver/driver_library.h"
#include "quillmox/side/side.h"
#include "quillmox/table/key_files.h"
#include "quillmox/table/memo_texts.h"
#include "quillmox/table/record_buffer.h"
#include "quillmox/table/table_fields.h"
#include "quillmox/table/table_files.h"
#include "quillmox/table/table_messages.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Which records a walk visits and in which order.
enum class ViewMode : std::uint16_t {
    Active = 0,  // record number order, records not marked deleted
    ByKey = 2,   // order of the current key file, all records
};

class DataTable final : public Side {
public:
    DataTable(const char* libraryName, const char* dataFileName, bool maintainKeys);
    ~DataTable() override;

    bool isTable() const override { return true; }

    // Header and fields.
    bool readHeader() override;
    bool writeHeader() override;
    bool firstField() override { return fields_.first(); }
    bool nextField() override { return fields_.next(); }
    bool selectField(const char* name) override { return fields_.select(name); }
    bool selectFieldNumber(std::int32_t number) { return fields_.selectNumber(number); }
    // The position (0 first) of the field selectField(name) selects, or -1; the cursor stays.
    // selectFieldAt selects that field again without looking for its name (false, cursor
    // unchanged, when there is none at the position).
    int fieldPosition(const char* name) const override { return fields_.position(name); }
    bool selectFieldAt(int position) override { return fields_.selectAt(position); }
    // The current field's position in the list, or -1.
    int currentFieldPosition() { return fields_.currentPosition(); }
    // out holds maxFieldNameLength() + 1 bytes
    bool fieldName(char* out) { return fields_.name(out, std::size_t{caps_.longestName} + 1); }
    std::string fieldName() const override;
    std::uint32_t fieldCount() const { return fields_.count(); }
    std::uint16_t fieldLength() const { return fields_.length(); }
    std::uint32_t fieldType() const { return fields_.type(); }
    std::int16_t fieldDecimals() const { return fields_.decimals(); }
    std::uint16_t fieldIsKeyed() const { return fields_.keyFlag(); }
    bool getFieldDescriptor(FieldDescriptor* out) override {
        return fields_.describe(out, std::size_t{caps_.longestName} + 1, std::size_t{caps_.longestPicture} + 1);
    }
    bool addField(const FieldDescriptor& descriptor) override;
    int maxFieldNameLength() const override { return caps_.longestName; }
    int maxPictureLength() const override { return caps_.longestPicture; }

    // Records.
    std::uint32_t recordCount() override;
    bool firstRecord() override;
    bool nextRecord() override;
    bool lastRecord();
    void blankRecord();
    // The bytes a text of the current field needs (its converted form may be wider than its
    // length, as a date is), terminator included; for a memo field its buffer's size + 1, at least
    // kMemoTextSize + 1.
    std::size_t fieldTextSize() const;
    bool getFieldText(char* out);  // out holds fieldTextSize() bytes
    // The current field's text as getFieldText gives it, followed by a zero byte: from the texts of
    // the whole record, which a driver that exports GetMeasuredRecordTexts gives in one call per record.
    // The text stays until the record or a field of it changes, or the next fieldText.
    bool fieldText(std::string_view& value) override;
    // The texts of every field of the record as read, in order, each as fieldText gives it: from
    // GetMeasuredRecordTexts, until the record changes. Null for a record that is not as read, a driver
    // without the export, and a table with a memo field, whose text it does not give.
    const std::vector<std::string_view>* recordTexts() override;
    const std::vector<std::string_view>* recordValues() override;
    bool putFieldText(const char* text) override { return putFieldText(std::string_view(text ? text : "")); }
    // The text (without zero bytes), cut to the field's length where the field is no memo.
    bool putFieldText(std::string_view text);
    // A table stores the text at once, as putFieldText does.
    bool lendFieldText(std::string_view text) override { return putFieldText(text); }
    // Whether the last putFieldText stored the field's overflow mark for a text that was not the
    // mark, as the driver tells it (WriteFieldText); nothing when the driver does not tell.
    std::optional<bool> putStoredMark() const override {
        return writeFieldText_ ? std::optional<bool>(storedMark_) : std::nullopt;
    }
    // The bytes of the current field's binary value (kFieldBinaryValue) or memo, whole, zero bytes and
    // all: empty for none and, counted, for one that cannot be read; false for another field or a
    // driver without binary values.
    bool getFieldBytes(std::string& bytes) override;
    // Gives the current binary or memo field those bytes, written with the record as a new memo;
    // false as getFieldBytes.
    bool putFieldBytes(const std::string& bytes) override;
    // Copy as stored (data_table_stored.cpp). Whether other is a table served by this one's driver,
    // which copies its stored values from one to the other.
    bool storesAlike(const Side& other) const override;
    // The current field of from, as it stores its value, into this table's current field: its bytes
    // and its null as they are (a memo's bytes into a new memo), nothing re-encoded; an
    // autoincrement field keeps the number only with keepsNumbers (else the table numbers the
    // record). False, nothing changed, when the driver does not store the two fields' values alike.
    bool copyStoredValue(Side& from, bool keepsNumbers) override;
    // Records moved as stored, a block at a time (data_table_stored_records.cpp), during a run that
    // holds both tables' files. Whether from's records, walked in record number order, may be
    // appended to this table as they are stored: one driver that stores them alike and moves them
    // so, neither table with memos, and no key file of this table to keep.
    bool movesRecordsAsStoredFrom(const Side& from) const override;
    // The records from number first on as the table stores them, as many as fit in bytes: those not
    // deleted into bytes, each storedLength bytes, their number in copied. How many were read,
    // deleted ones included; 0 at the end; -1, without a message, when they cannot be read (a
    // ReadRecord of each tells why). The table's current record becomes the last read.
    std::int32_t readStoredRecords(std::uint32_t first, std::vector<char>& bytes, std::uint32_t& storedLength,
                                   std::uint32_t& copied) override;
    // Appends count records read so from from, as they are; false after the WriteRecord message.
    bool appendStoredRecords(Side& from, const char* bytes, std::uint32_t count) override;
    // writeHeader for a table made from the structure of source (of the same driver): while its fields
    // are source's, the new table takes source's descriptors and code page as they are.
    bool writeHeaderLike(Side& source) override;
    bool writeRecord(bool asNew);
    bool appendRecord() override { return writeRecord(true); }
    // Holds the data file and the memo file open for a run (held_file.h), for reading only or for
    // writing too: until releaseFiles every operation uses the held descriptors and their buffers.
    // False, after the reopen message, when a file cannot be opened.
    bool holdFiles(bool forWriting) override;
    // Writes back what waits and closes the held files, then tells the key files the count of the
    // records now on the disk; false, after a message naming the file, when that fails (the key
    // files are then made again at the next open). Nothing to do when the files are not held.
    bool releaseFiles();
    // Whether a held file broke (a write-back failed, or another program deleted, replaced or cut
    // it short); its message has been shown once, and the table does nothing more with it.
    bool broken() const override { return files_.broken(); }
    // Empties the data file and the memo file in place, keeping the fields: the same files, their
    // links, owner and mode. Refused, with a message naming the file, before anything changes when
    // either may not be written.
    bool eraseAllRecords();

    std::int16_t lastError() const { return messages_.lastError(); }
    std::uint32_t recordNumber() const { return record_.number(); }
    std::uint32_t fileRecordNumber() const override { return record_.number(); }
    ViewMode viewMode() const { return viewMode_; }
    bool hasRecordBuffers() const { return record_.made(); }
    bool hasSeparateMemoFile() const { return files_.separateMemoFile(); }
    const char* memoFileName() const { return files_.memoFileName(); }
    const std::vector<KeyFile>& keyFiles() const { return keys_.files(); }
    std::vector<std::string> fileNames() const override;

    // The Windows code page of the table's texts (1252, 850, ...), 0 when the table does not say or
    // the driver cannot tell.
    std::int32_t tableCodePage();
    // The code page the next new table of this table's driver is marked with (0: the driver's choice).
    void setNewTableCodePage(std::int32_t codePage);

    // As a side of a run (data_table_side.cpp): the table's own code page, Windows ANSI when it does
    // not say; its values are in it already.
    std::int32_t codePage() override;
    void useValueCodePage(std::int32_t) override {}
    std::int32_t newTableCodePage() override { return tableCodePage(); }
    void markNewTable(Side& source) override { setNewTableCodePage(source.newTableCodePage()); }
    bool keepsItsLayout() const override { return false; }
    bool cutsValues() const override { return true; }
    // False, after the driver's words are shown, when the driver must not change the table (a
    // production index it cannot keep): asked before anything is written or erased.
    bool mayChange() override { return mayChangeUnder(kNameWriteRecord); }
    // The table is locked for writing, each of its files: nothing is written into a table another
    // program is writing. The files held for the run after it are checked to be the ones locked.
    bool lockForWriting() override;
    // When replacing, the table is emptied.
    bool prepareForRecords(bool replacing) override;
    // Lets go of the held files and of the lock.
    bool release() override;
    // A table's records are in it as they were written: as release().
    bool releaseLeavingItAsItWas() override { return release(); }

private:
    void releaseLocks();
    // The driver's error becomes the table's, shown under the text of id, and the driver's is reset.
    // A held file that broke is named in a message instead, once. When the driver has words of its
    // own for the error, they are shown after the data file's name.
    void takeDriverError(UINT id);
    // A status of a driver call shown under the text of id, as takeDriverError shows the driver's
    // last error.
    void reportStatus(UINT id, std::int16_t status);

    // Optional driver exports (data_table_optional.cpp).
    void bindOptionalExports();
    // False, after the driver's words are shown under the text of id, when the driver must not
    // change the table (a production index it cannot keep).
    bool mayChangeUnder(UINT id);

    // Copy as stored (data_table_stored.cpp).
    bool copiesStoredValuesWith(const DataTable& other) const;

    // The production index a driver keeps of the table (data_table_index.cpp). Tags that disagree
    // with the records are made anew under the re-index meter, and the user is told; false, after
    // the driver's words under the text of id, when that is stopped or fails.
    bool bringIndexUpToDate(UINT id);
    // Has the driver write the index it holds, once the records are written; false after its words.
    bool closeTableIndex();

    // The header and the memo file (data_table.cpp).
    bool hasMemoFields();
    void setUpMemoFile();
    // The memo file of a table just given its header, made when it is not there.
    void makeMissingMemoFile();

    // Records (data_table_records.cpp).
    bool readRecord(bool closeAfter);
    bool readOpenRecord();
    // The outcome of a driver ReadRecord: a missing record is passed over, another failure shown.
    bool tookRecord(bool read);
    // Counts the records and reads on from the record after the current one to the next visible one,
    // all on one open of the data file; empty tells that the table holds no records.
    bool readForward(bool& empty);
    bool firstOpenRecord();
    bool nextOpenRecord();
    bool visible() const { return viewMode_ == ViewMode::ByKey || !record_.deleted(); }
    bool changedElsewhere();
    std::size_t fieldTextSize(const FieldDescriptor& field) const;
    // The current field's bytes in the record, width bytes from its offset; null when they do not lie
    // within the record.
    char* fieldBytes(std::size_t width) { return record_.fieldBytes(fields_.current(), width); }
    // The field scratch block, at least size bytes; null, after "Not Enough Memory", when it cannot
    // grow to that size.
    char* fieldScratch(std::size_t size);

    // Memos (data_table_memos.cpp).
    bool makeMemoBuffers();
    // Makes the memo's buffer hold at least size bytes, its text kept; false after "Not Enough
    // Memory".
    bool growMemo(MemoBuffer& memo, std::size_t size);
    // The current memo field's reference from the record, and its buffer current.
    bool loadMemoReference();
    bool readMemos();
    bool writeMemos();
    void resetMemoReferences();

    // Binary values (data_table_binary.cpp). getFieldBytes and putFieldBytes with the type of memo
    // block the value is kept in, known when the driver tells it.
    bool getStoredBytes(std::string& bytes, std::optional<std::uint32_t>& blockType);
    bool putStoredBytes(const std::string& bytes, std::optional<std::uint32_t> blockType);
    void forgetBinaryValue();  // of the current field
    bool writeBinaryValues();

    // Keys (data_table_keys.cpp).
    void openKeyFiles();
    bool keyFileName(KeyFile& key);
    bool rebuildKeys();
    bool reindexLoop();
    std::size_t keyTextBufferSize(std::uint16_t driverSize) const;
    template <typename Entry>
    bool forEachKeyFile(std::uint16_t driverSize, Entry entry);
    bool addKeys();
    bool removeKeys();
    using KeyMove = std::int16_t (DriverIndex::*)(char*, std::uint32_t*);
    bool moveCurrentKey(KeyMove move);
    void positionCurrentKey();

    DriverLibrary driver_;
    GetTableCodePageFn getTableCodePage_ = nullptr;
    GetMeasuredRecordTextsFn getMeasuredRecordTexts_ = nullptr;
    GetRecordTextViewsFn getRecordTextViews_ = nullptr;
    SetNewTableCodePageFn setNewTableCodePage_ = nullptr;
    CheckTableChangeFn checkTableChange_ = nullptr;
    GetTableIndexWorkFn getTableIndexWork_ = nullptr;
    RebuildTableIndexFn rebuildTableIndex_ = nullptr;
    CloseTableIndexFn closeTableIndex_ = nullptr;
    bool indexHeld_ = false;  // the driver may hold a production index of the table: closeTableIndex
    ReadBinaryValueFn readBinaryValue_ = nullptr;
    WriteBinaryValueFn writeBinaryValue_ = nullptr;
    ReadStoredMemoFn readStoredMemo_ = nullptr;
    WriteStoredMemoFn writeStoredMemo_ = nullptr;
    WriteFieldTextFn writeFieldText_ = nullptr;
    CopyStoredValueFn copyStoredValue_ = nullptr;
    WriteHeaderLikeFn writeHeaderLike_ = nullptr;
    StoresRecordsAlikeFn storesRecordsAlike_ = nullptr;
    ReadStoredRecordsFn readStoredRecords_ = nullptr;
    AppendStoredRecordsFn appendStoredRecords_ = nullptr;
    bool storedMark_ = false;     // of the last putFieldText, told by writeFieldText_
    bool changeAllowed_ = false;  // the driver said it may change the table since its header was read
    bool usable_ = false;         // the driver loaded and the data file name was taken
    bool maintainKeys_ = false;
    std::string dataFileName_;
    TableMessages messages_{dataFileName_};
    TableFiles files_{driver_, messages_, dataFileName_};
    FileCaps caps_{};
    ViewMode viewMode_ = ViewMode::Active;
    TableFields fields_;
    RecordBuffer record_;
    MemoTexts memos_;
    KeyFiles keys_;
    // Held from lockForWriting to release (or to a prepareForRecords that fails): the data file's,
    // the memo file's, and one for each key file.
    WriteLock lock_;
    WriteLock memoLock_;
    std::vector<WriteLock> keyLocks_;
};
