// A side of a transfer that is a table, opened through the file-access driver its extension is
// registered for.
#pragma once

#include "platform/file/write_lock.h"
#include "quillmox/table/data_table.h"
#include "quillmox/transfer/side.h"

#include <memory>
#include <string>

// Passes the calls of a transfer on to one DataTable, which keeps the current field and record;
// the value calls take no field name, so a field is selected first. The class itself adds the
// write lock, the names needed to open the table again, and the pairing with another table side
// for copies of stored bytes.
class TableSide final : public Side {
public:
    // Opens the table; its steps show their own messages (DataTable).
    TableSide(const char* libraryName, const char* fileName, bool maintainKeys);

    bool isTable() const override { return true; }

    bool firstField() override { return table_->firstField(); }
    bool nextField() override { return table_->nextField(); }
    std::string fieldName() override;
    bool selectField(const char* name) override { return table_->selectField(name); }
    int fieldPlace(const char* name) override { return table_->fieldPosition(name); }
    bool selectPlace(int place) override { return table_->selectFieldAt(place); }
    bool describeField(FieldDescriptor& descriptor) override { return table_->getFieldDescriptor(&descriptor); }
    int longestFieldName() const override { return table_->maxFieldNameLength(); }
    int longestPicture() const override { return table_->maxPictureLength(); }

    std::uint32_t recordCount() override { return table_->recordCount(); }
    bool firstRecord() override { return table_->firstRecord(); }
    bool nextRecord() override { return table_->nextRecord(); }
    std::uint32_t recordNumber() const override { return table_->recordNumber(); }
    bool getText(std::string_view& value) override { return table_->fieldText(value); }
    bool putText(const char* text) override { return table_->putFieldText(text); }
    // Goes the same way as putText, whereas a text side has a separate path for lent text.
    bool lendText(std::string_view text) override { return table_->putFieldText(text); }
    const std::vector<std::string_view>* getRecordTexts() override { return table_->recordTexts(); }
    // The table's own answer, which may differ from field to field or be empty; a text side has a
    // fixed one.
    std::optional<bool> putStoredMark() const override { return table_->putStoredMark(); }
    bool appendRecord() override { return table_->appendRecord(); }
    bool getBytes(std::string& bytes) override { return table_->getFieldBytes(bytes); }
    bool putBytes(const std::string& bytes) override { return table_->putFieldBytes(bytes); }
    bool storesAlike(const Side& other) const override;
    // Copies from the other side's table into this one; false when the other side is no table, so
    // the value has to go another way.
    bool copyStoredValue(Side& from, bool keepsNumbers) override;
    bool movesRecordsAsStoredFrom(const Side& input) const override;
    std::int32_t readStoredRecords(std::uint32_t first, std::vector<char>& bytes, std::uint32_t& storedLength,
                                   std::uint32_t& copied) override {
        return table_->readStoredRecords(first, bytes, storedLength, copied);
    }
    bool appendStoredRecords(Side& from, const char* bytes, std::uint32_t count) override;

    bool addField(const FieldDescriptor& descriptor) override { return table_->addField(descriptor); }
    bool writeHeader() override { return table_->writeHeader(); }
    bool writeHeaderLike(Side& source) override;
    bool readHeader() override { return table_->readHeader(); }
    // Replaces the DataTable by a new one of the same names, so nothing may keep a pointer into
    // the old one; the write lock is not touched.
    void reopen() override;
    bool keepsItsLayout() const override { return false; }
    bool cutsValues() const override { return true; }

    std::int32_t codePage() override;
    // Ignored, since a table's values stay in the code page that codePage reports.
    void useValueCodePage(std::int32_t) override {}
    // Unlike codePage, this passes a 0 on unchanged instead of turning it into Windows ANSI.
    std::int32_t newTableCodePage() override { return table_->tableCodePage(); }
    // The source decides the mark: a UTF-8 text answers Windows ANSI, another table its own code
    // page. It has to come before the header is written to have a part in it.
    void markNewTable(Side& source) override { table_->setNewTableCodePage(source.newTableCodePage()); }

    bool mayChange() override { return table_->mayBeChanged(); }
    bool prepareForRecords(bool replacing) override;
    bool hold(bool forWriting) override { return table_->holdFiles(forWriting); }
    bool broken() const override { return table_->holdBroken(); }
    bool release() override;

private:
    // The names and the flag are copies, so reopen can use them long after the constructor's
    // arguments are gone.
    const std::string libraryName_;
    const std::string fileName_;
    const bool maintainKeys_;
    // Held from prepareForRecords to release (or to a prepareForRecords that fails); it outlives
    // the table.
    WriteLock lock_;
    // Declared after lock_ because members are destroyed in reverse order. Methods use it without
    // a null check: it is empty only inside reopen, between the two tables.
    std::unique_ptr<DataTable> table_;
};
