// One data file opened through a file-access driver library: its field list, its record buffer with
// the copy of the record as last read or written, its memo texts and its key files.
//
// The table keeps no file open between operations: each operation reopens the data file (or memo
// file) from the reopen record OpenFile filled when the file was first found or created, calls the
// driver and closes the file again. Construction never fails as a whole: a step that fails shows its
// message and leaves the table with what was set up so far (with no fields and no records when the
// driver library did not load). Failing operations show their own message and return false; the
// code stays in lastError.
#pragma once

#include "platform/file/open_file.h"
#include "quillmox/driver/driver_index.h"
#include "quillmox/driver/driver_library.h"
#include "quillmox/table/heap_block.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// String ids of the table engine's message texts and message captions.
constexpr UINT kTextCloseFile = 2048;
constexpr UINT kTextCloseMemoFile = 2049;
constexpr UINT kTextCreateFile = 2050;
constexpr UINT kTextCreateMemoFile = 2051;
constexpr UINT kTextDeleteFile = 2052;
constexpr UINT kTextOpenFile = 2054;
constexpr UINT kTextReOpenDataFile = 2074;
constexpr UINT kTextReOpenMemoFile = 2126;
constexpr UINT kTextNotEnoughMemory = 2081;
constexpr UINT kTextReIndexing = 7017;

constexpr const char* kTextUnableToUpdate = "Unable To Update Data";
constexpr const char* kCaptionChangedElsewhere = "Data Has Been Changed Elsewhere";
// Shown under "DeleteFile", followed by " - " and the system's reason, when a table's records cannot
// be erased because one of its files may not be written.
constexpr const char* kTextCannotEmpty = "Cannot write %s, so its records have not been deleted";
// After the failure's words (kTextCannotWriteFile or kTextDiskFull with the file's name).
constexpr const char* kTextRecordsKept = "; it keeps the records written before";
constexpr const char* kTextHeldFileChanged = "%s was deleted, replaced or cut short by another program during the run";

// The table's message styles.
constexpr UINT kTableMessageStyle = MB_SYSTEMMODAL | MB_ICONEXCLAMATION;
constexpr UINT kTableStopStyle = MB_SYSTEMMODAL | MB_ICONSTOP;
// A text loaded for a message holds at most this many bytes, terminator included.
constexpr int kTableTextSize = 256;

// The longest key, in characters of the field's text.
constexpr int kMaxKeyLength = 40;

// The lastError value of a failure that has no code of its own (a failed close, no room).
constexpr std::int16_t kTableFailure = -1;

// Which records a walk visits and in which order.
enum class ViewMode : std::uint16_t {
    Active = 0,  // record number order, records not marked deleted
    ByKey = 2,   // order of the current key file, all records
};

struct MemoBuffer {
    std::string fieldName;
    HeapBlock text;  // size bytes, kMemoTextSize at first; grows for a longer memo
    std::size_t size = kMemoTextSize;
};

struct KeyFile {
    std::unique_ptr<DriverIndex> index;  // null when making it failed
    std::array<char, kDriverNameBufferSize> fileName{};
    std::string keyFieldName;
    std::uint8_t keyLength = 0;
    std::int16_t keyKind = 0;
};

class DataTable {
public:
    DataTable(const char* libraryName, const char* dataFileName, bool maintainKeys);
    ~DataTable();
    DataTable(const DataTable&) = delete;
    DataTable& operator=(const DataTable&) = delete;

    // Header and fields.
    bool readHeader();
    bool writeHeader();
    bool firstField();
    bool nextField();
    bool selectField(const char* name);
    bool selectFieldNumber(std::int32_t number);
    // The position (0 first) of the field selectField(name) selects, or -1; the cursor stays.
    // selectFieldAt selects that field again without looking for its name (false, cursor
    // unchanged, when there is none at the position).
    int fieldPosition(const char* name);
    bool selectFieldAt(int position);
    // The current field's position in the list, or -1.
    int currentFieldPosition();
    bool fieldName(char* out);  // out holds maxFieldNameLength() + 1 bytes
    std::uint32_t fieldCount() const { return numberOfFields_; }
    std::uint16_t fieldLength() const;
    std::uint32_t fieldType() const;
    std::int16_t fieldDecimals() const;
    std::uint16_t fieldIsKeyed() const;
    bool getFieldDescriptor(FieldDescriptor* out);
    bool addField(const FieldDescriptor& descriptor);
    std::uint8_t maxFieldNameLength() const { return caps_.longestName; }
    std::uint8_t maxPictureLength() const { return caps_.longestPicture; }

    // Records.
    std::uint32_t recordCount();
    bool firstRecord();
    bool nextRecord();
    bool lastRecord();
    void blankRecord();
    // The bytes a text of the current field needs (its converted form may be wider than its
    // length, as a date is), terminator included; for a memo field its buffer's size + 1, at least
    // kMemoTextSize + 1.
    std::size_t fieldTextSize() const;
    bool getFieldText(char* out);  // out holds fieldTextSize() bytes
    // The current field's text as getFieldText gives it, followed by a zero byte: from the texts of
    // the whole record, which a driver that exports GetRecordTexts gives in one call per record.
    // The text stays until the record or a field of it changes, or the next fieldText.
    bool fieldText(std::string_view& value);
    // The texts of every field of the record as read, in order, each as fieldText gives it: from
    // GetRecordTexts, until the record changes. Null for a record that is not as read, a driver
    // without the export, and a table with a memo field, whose text it does not give.
    const std::vector<std::string_view>* recordTexts();
    bool putFieldText(const char* text) { return putFieldText(std::string_view(text ? text : "")); }
    // The text (without zero bytes), cut to the field's length where the field is no memo.
    bool putFieldText(std::string_view text);
    // Whether the last putFieldText stored the field's overflow mark for a text that was not the
    // mark, as the driver tells it (WriteFieldText); nothing when the driver does not tell.
    std::optional<bool> putStoredMark() const {
        return writeFieldText_ ? std::optional<bool>(storedMark_) : std::nullopt;
    }
    // The bytes of the current field's binary value (kFieldBinaryValue), empty for none and, counted,
    // for one that cannot be read; false for another field or a driver without binary values.
    bool getFieldBytes(std::string& bytes);
    // Gives the current binary field those bytes, written with the record; false as getFieldBytes.
    bool putFieldBytes(const std::string& bytes);
    bool writeRecord(bool asNew);
    bool appendRecord() { return writeRecord(true); }
    // Holds the data file and the memo file open for a run (held_file.h), for reading only or for
    // writing too: until releaseFiles every operation uses the held descriptors and their buffers.
    // False, after the reopen message, when a file cannot be opened.
    bool holdFiles(bool forWriting);
    // Writes back what waits and closes the held files; false, after a message naming the file,
    // when that fails. Nothing to do when the files are not held.
    bool releaseFiles();
    // Whether a held file broke (a write-back failed, or another program deleted, replaced or cut
    // it short); its message has been shown once, and the table does nothing more with it.
    bool holdBroken() const { return holdBroken_; }
    // Empties the data file and the memo file in place, keeping the fields: the same files, their
    // links, owner and mode. Refused, with a message naming the file, before anything changes when
    // either may not be written.
    bool eraseAllRecords();

    std::int16_t lastError() const { return lastError_; }
    std::uint32_t recordNumber() const { return recordNumber_; }
    std::uint32_t recordLength() const { return recordLength_; }
    ViewMode viewMode() const { return viewMode_; }
    bool hasRecordBuffers() const { return recordBuffer_ != nullptr; }
    // The field scratch block, at least size bytes; null, after "Not Enough Memory", when it cannot
    // grow to that size.
    char* fieldScratch(std::size_t size) {
        return size <= fieldScratchSize_ ? fieldScratch_.get() : growFieldScratch(size);
    }
    bool hasSeparateMemoFile() const { return separateMemoFile_; }
    const char* memoFileName() const { return memoFileName_.data(); }
    const std::vector<KeyFile>& keyFiles() const { return keys_; }
    const FileCaps& caps() const { return caps_; }

    // The Windows code page of the table's texts (1252, 850, ...), 0 when the table does not say or
    // the driver cannot tell.
    std::int32_t tableCodePage();
    // The code page the next new table of this table's driver is marked with (0: the driver's choice).
    void setNewTableCodePage(std::int32_t codePage);
    // False, after the driver's words are shown, when the driver must not change the table (a
    // production index it cannot keep): asked before anything is written or erased.
    bool mayBeChanged() { return mayChange(kNameWriteRecord); }

private:
    // Messages (data_table_messages.cpp).
    void reportText(UINT id);
    void reportLoadFailure(const char* libraryName, std::int16_t code);
    void reportDriverError(UINT id, std::int16_t code);
    // A file of the table that may not be written, named with the reason for the error code.
    void reportCannotEmpty(const char* fileName, std::int16_t code);
    // A file of the table that cannot be held for the run: "<text of id> - <file>: <reason for code>".
    void reportCannotHold(UINT id, const char* fileName, std::int16_t code);
    // The driver's error becomes the table's, shown under the text of id, and the driver's is reset.
    // A held file that broke is named in a message instead, once. When the driver has words of its
    // own for the error, they are shown after the data file's name.
    void takeDriverError(UINT id);
    // Shows the message of a held file that broke, once; true when one has broken.
    bool heldFileBroke();
    void reportHeldFailure(const char* fileName, int error, UINT captionId);
    // What a held file's message is shown under: ReadRecord for an input another program changed,
    // WriteRecord otherwise.
    UINT heldFailureCaption(int failure) const;
    // The driver's words for status (0: about a call that succeeded); empty when it has none.
    std::string driverWords(std::int16_t status) const;
    // Shows "<text of id> - <file>: <words>", of the data file unless another is named.
    void reportDriverWords(UINT id, const std::string& words, const char* fileName = nullptr);
    // Status becomes the table's error, shown under the text of id in the driver's words where it has
    // them, with the text of the code otherwise.
    void reportDriverStatus(UINT id, std::int16_t status);

    // Optional driver exports (data_table_optional.cpp).
    void bindOptionalExports();
    // False, after the driver's words are shown under the text of id, when the driver must not
    // change the table (a production index it cannot keep).
    bool mayChange(UINT id);

    // Files (data_table_files.cpp).
    bool dataFileExists();
    bool openDataFile(UINT mode);
    bool closeDataFile();
    bool createDataFile();
    // True when the file may be opened for writing; else false after the message naming it.
    bool mayWrite(const char* fileName);
    bool memoFileExists();
    bool openMemoFile(UINT mode);
    bool closeMemoFile();
    bool createMemoFile();
    // Gives the memo file a new header in place and cuts off its texts; true when there is none.
    bool emptyMemoFile();
    // Before something is written into the memo file: makes it when it is not there yet; false when
    // it cannot be made.
    bool memoFileForWriting();
    bool readMemoHeader();
    // Whether the memo file's descriptor is held (a memo file missing when the hold began is not).
    bool memoHeld() const { return held_ && (!separateMemoFile_ || heldMemo_ != 0); }
    bool writeMemoHeader();

    // Fields (data_table.cpp).
    void countFields();
    void buildFieldOrder();
    std::size_t fieldTextSize(const FieldDescriptor& field) const;
    char* growFieldScratch(std::size_t size);
    void releaseFields(FieldNode* head);
    // The bytes of the current field in block, width bytes from its offset; null when they do not
    // lie within the record buffer.
    char* fieldBytes(char* block, std::size_t width) const {
        if (!block || !currentField_ || currentField_->offset < 0)
            return nullptr;
        const std::size_t offset = static_cast<std::size_t>(currentField_->offset);
        if (offset + width > std::size_t{recordLength_} + 1)
            return nullptr;
        return block + offset;
    }
    bool hasMemoFields();
    // The memo file's name, as the driver gives it, and whether it is a file of its own.
    void nameMemoFile();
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
    bool visible() const;
    bool changedElsewhere();

    // The current record's texts (data_table_texts.cpp).
    bool loadRecordTexts();
    // A field whose text GetRecordTexts gives: not a memo, with text bits.
    static bool givesRecordText(const FieldDescriptor& field) {
        return !(field.type & kFieldMemo) && (field.type & kFieldTextMask) != 0;
    }
    // The record in the buffer changed: its texts are those of a record being filled, asked field
    // by field, until the next read.
    void forgetRecordTexts() { textsValid_ = false; }

    // Memos (data_table_memos.cpp).
    bool makeMemoBuffers();
    MemoBuffer* findMemo(const char* fieldName);
    const MemoBuffer* findMemo(const char* fieldName) const;
    // Makes the memo's buffer hold at least size bytes, its text kept; false after "Not Enough
    // Memory".
    bool growMemo(MemoBuffer& memo, std::size_t size);
    // The host's room for a memo the driver reads (driver_host.h): owner is the MemoBuffer.
    static char* memoRoom(void* owner, char* text, std::uint64_t length);
    bool loadMemoReference();
    bool readMemos();
    bool writeMemos();
    void resetMemoReferences();

    // Binary values (data_table_binary.cpp).
    struct BinaryValue {
        FieldNode* field;
        std::string bytes;
    };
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
    // Cuts each key file to nothing in place, which makes it again from the records when next
    // opened; false after the message naming one that cannot be cut.
    bool cutKeyFiles();
    bool clearKeyFiles();
    std::string keyText(const char* value, const KeyFile& key) const;
    using KeyMove = std::int16_t (DriverIndex::*)(char*, std::uint32_t*);
    bool moveCurrentKey(KeyMove move);
    void positionCurrentKey();

    std::unique_ptr<DriverLibrary> driver_;
    GetTableCodePageFn getTableCodePage_ = nullptr;
    SetNewTableCodePageFn setNewTableCodePage_ = nullptr;
    GetStatusTextFn getStatusText_ = nullptr;
    CheckTableChangeFn checkTableChange_ = nullptr;
    ReadBinaryValueFn readBinaryValue_ = nullptr;
    WriteBinaryValueFn writeBinaryValue_ = nullptr;
    WriteFieldTextFn writeFieldText_ = nullptr;
    bool storedMark_ = false;                // of the last putFieldText, told by writeFieldText_
    std::vector<BinaryValue> binaryValues_;  // put since the record was last written
    bool changeAllowed_ = false;             // the driver said it may change the table since its header was read
    bool usable_ = false;                    // the driver loaded and the data file name was taken
    bool dataOpen_ = false;
    bool separateMemoFile_ = false;
    // The table's memo file was not there when it was opened: it is made only when a memo is written,
    // never for reading, and memos are read as empty meanwhile.
    bool memoMissing_ = false;
    OFSTRUCT dataFileInfo_{};
    OFSTRUCT memoFileInfo_{};
    HFILE dataFile_ = 0;
    std::string dataFileName_;
    HFILE memoFile_ = 0;
    // The descriptors held for a run (holdFiles), 0 when the memo lives in the data file.
    bool held_ = false;
    bool heldForWriting_ = false;
    bool holdBroken_ = false;
    HFILE heldData_ = 0;
    HFILE heldMemo_ = 0;
    std::array<char, kDriverNameBufferSize> memoFileName_{};
    bool maintainKeys_ = false;
    std::int16_t lastError_ = 0;
    FileCaps caps_{};
    std::uint32_t driverHeader_ = 0;
    ViewMode viewMode_ = ViewMode::Active;
    std::uint16_t numberOfFields_ = 0;
    std::uint32_t numberOfRecords_ = 0;
    HeapBlock recordBuffer_;
    HeapBlock savedRecord_;
    // The fields in order, for selectFieldAt; emptied whenever the list changes.
    std::vector<FieldNode*> fieldOrder_;
    // The position selectFieldAt last chose, so that the field it left current is found at once.
    std::size_t chosenPosition_ = 0;
    // The texts of the record in recordBuffer, and a view of each field's, while textsValid_.
    std::vector<char> recordTexts_;
    std::vector<std::string_view> textViews_;  // each field's text in recordTexts_
    std::vector<std::uint32_t> textLengths_;   // their lengths, as the driver measured them
    bool textsValid_ = false;
    bool allTextsGiven_ = false;                // every field's text is among them (no memo), set with fieldOrder_
    std::vector<std::string> fieldTextCopies_;  // each field's last fieldText asked of the driver, by position
    bool recordAsRead_ = false;                 // the buffer holds a record as a read left it
    // The zero-filled block a field's text is converted in, kept from call to call.
    HeapBlock fieldScratch_;
    std::size_t fieldScratchSize_ = 0;
    std::uint32_t recordNumber_ = 0;
    std::uint32_t recordLength_ = 0;
    HeapBlock memoReference_;
    std::vector<MemoBuffer> memos_;
    MemoBuffer* currentMemo_ = nullptr;
    std::vector<KeyFile> keys_;
    std::size_t currentKey_ = 0;  // index into keys_, meaningful while keys_ is not empty
    FieldNode* currentField_ = nullptr;
    FieldNode* fields_ = nullptr;
    std::int16_t deletedFlag_ = 0;
};
