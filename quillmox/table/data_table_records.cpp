// Record access: counting, walking, field values as text, writing, the change check and erasing.
#include "quillmox/table/data_table.h"

#include "quillmox/driver/value_notes.h"

#include "platform/ui/window_core.h"

#include <algorithm>
#include <cstring>

std::uint32_t DataTable::recordCount() {
    // A table whose driver did not load has no records, and says nothing more about it.
    if (!usable_ || !openDataFile(OF_READ))
        return numberOfRecords_;
    const bool counted = driver_->GetNumberofRecords(dataFile_, &numberOfRecords_);
    closeDataFile();
    if (!counted)
        takeDriverError(kNameGetNumberofRecords);
    return numberOfRecords_;
}

bool DataTable::visible() const { return viewMode_ == ViewMode::ByKey || deletedFlag_ == 0; }

bool DataTable::readRecord(bool closeAfter) {
    if (recordNumber_ == 0 && !closeAfter)
        return openDataFile(OF_READWRITE);
    if (recordNumber_ == 0 || recordNumber_ > numberOfRecords_ || !recordBuffer_)
        return false;
    if (!openDataFile(closeAfter ? OF_READ : OF_READWRITE))
        return false;
    const bool read = driver_->ReadRecord(dataFile_, &recordNumber_, recordBuffer_.get(), &recordLength_,
                                          &driverHeader_, &numberOfRecords_, &deletedFlag_);
    if (closeAfter)
        closeDataFile();
    if (!tookRecord(read))
        return false;
    if (closeAfter) {
        std::memcpy(savedRecord_.get(), recordBuffer_.get(), recordLength_);
        if (!readMemos())
            return false;
    }
    return visible();
}

bool DataTable::tookRecord(bool read) {
    forgetRecordTexts();
    recordAsRead_ = read;
    if (read)
        return true;
    if (driver_->lastError() == kDriverNoRecord) {
        driver_->resetLastError();
    } else {
        takeDriverError(kNameReadRecord);
        lastError_ = 0;
    }
    return false;
}

// The read of the re-index loop: on the data file already open, leaving savedRecord alone.
bool DataTable::readOpenRecord() {
    if (recordNumber_ == 0 || recordNumber_ > numberOfRecords_ || !recordBuffer_)
        return false;
    if (!tookRecord(driver_->ReadRecord(dataFile_, &recordNumber_, recordBuffer_.get(), &recordLength_, &driverHeader_,
                                        &numberOfRecords_, &deletedFlag_)))
        return false;
    if (!readMemos())
        return false;
    return visible();
}

bool DataTable::readForward(bool& empty) {
    const bool held = usable_ && openDataFile(OF_READ);
    // During a run the count the driver gave with the record before stands: the walk asks for it
    // only at its start.
    if (held && !(held_ && recordNumber_ != 0)) {
        const bool counted = driver_->GetNumberofRecords(dataFile_, &numberOfRecords_);
        if (!counted)
            takeDriverError(kNameGetNumberofRecords);
    }
    empty = numberOfRecords_ == 0;
    bool found = false;
    while (!empty && !found && !holdBroken_ && ++recordNumber_ <= numberOfRecords_) {
        if (!held) {
            found = readRecord(true);
        } else if (recordBuffer_ &&
                   tookRecord(driver_->ReadRecord(dataFile_, &recordNumber_, recordBuffer_.get(), &recordLength_,
                                                  &driverHeader_, &numberOfRecords_, &deletedFlag_))) {
            std::memcpy(savedRecord_.get(), recordBuffer_.get(), recordLength_);
            found = readMemos() && visible();
        }
    }
    if (held)
        closeDataFile();
    return found;
}

bool DataTable::firstOpenRecord() {
    recordNumber_ = 0;
    while (++recordNumber_ <= numberOfRecords_)
        if (readOpenRecord())
            return true;
    recordNumber_ = 0;
    blankRecord();
    return false;
}

bool DataTable::nextOpenRecord() {
    while (++recordNumber_ <= numberOfRecords_)
        if (readOpenRecord())
            return true;
    return false;
}

bool DataTable::firstRecord() {
    if (viewMode_ == ViewMode::ByKey)
        return recordCount() != 0 && moveCurrentKey(&DriverIndex::FirstKey) && readRecord(true);
    const std::uint32_t kept = recordNumber_;
    recordNumber_ = 0;
    bool empty = false;
    if (readForward(empty))
        return true;
    if (empty) {
        recordNumber_ = kept;
        return false;
    }
    recordNumber_ = 0;
    blankRecord();
    return false;
}

bool DataTable::nextRecord() {
    if (viewMode_ == ViewMode::ByKey) {
        if (recordCount() == 0)
            return false;
        const std::uint32_t kept = recordNumber_;
        if (moveCurrentKey(&DriverIndex::NextKey) && readRecord(true))
            return true;
        recordNumber_ = kept;
        if (recordNumber_ != 0) {
            readRecord(true);
            positionCurrentKey();
        } else {
            blankRecord();
        }
        return false;
    }
    bool empty = false;
    if (readForward(empty))
        return true;
    if (!empty)
        lastRecord();
    return false;
}

bool DataTable::lastRecord() {
    if (recordCount() == 0)
        return false;
    if (viewMode_ == ViewMode::ByKey) {
        if (!moveCurrentKey(&DriverIndex::LastKey)) {
            blankRecord();
            return false;
        }
        return readRecord(true);
    }
    recordNumber_ = numberOfRecords_ + 1;
    while (--recordNumber_ > 0)
        if (readRecord(true))
            return true;
    recordNumber_ = 0;
    blankRecord();
    return false;
}

void DataTable::blankRecord() {
    forgetRecordTexts();
    recordAsRead_ = false;
    if (recordBuffer_)
        std::memset(recordBuffer_.get(), 0, recordLength_);
    if (savedRecord_)
        std::memset(savedRecord_.get(), 0, recordLength_);
    for (MemoBuffer& memo : memos_)
        std::memset(memo.text.get(), 0, memo.size);
}

std::size_t DataTable::fieldTextSize(const FieldDescriptor& field) const {
    if (field.type & kFieldMemo) {
        const MemoBuffer* memo = findMemo(field.name);
        return std::max(memo ? memo->size : 0, std::size_t{kMemoTextSize}) + 1;
    }
    return std::size_t{field.length} + caps_.trailingBytes + kFieldTextSlack + 1;
}

std::size_t DataTable::fieldTextSize() const {
    return currentField_ && currentField_->descriptor ? fieldTextSize(*currentField_->descriptor) : 1;
}

bool DataTable::getFieldText(char* out) {
    if (!currentField_ || !currentField_->descriptor || !out)
        return false;
    const FieldDescriptor& field = *currentField_->descriptor;
    if (field.type & kFieldMemo) {
        if (MemoBuffer* memo = findMemo(field.name)) {
            currentMemo_ = memo;
            std::memcpy(out, memo->text.get(), memo->size);
            out[memo->size] = '\0';
            return true;
        }
    }
    if ((field.type & kFieldTextMask) == 0)
        return false;
    const char* stored = fieldBytes(recordBuffer_.get(), field.length);
    if (!stored)
        return false;
    // The driver converts in the caller's block of the full text size, which then holds a
    // terminated text.
    const std::size_t size = fieldTextSize(field);
    std::memset(out, 0, size);
    std::memcpy(out, stored, field.length);
    if (out[0] != '\0')
        driver_->ProcessFieldRead(out, static_cast<std::int16_t>(field.length), field.type);
    else if (std::any_of(stored, stored + field.length, [](char c) { return c != '\0' && c != ' '; }))
        noteValueChange(kValueZeroBytes);  // what follows a leading zero byte is not read
    out[size - 1] = '\0';
    return true;
}

char* DataTable::growFieldScratch(std::size_t size) {
    HeapBlock grown = allocateBlock(size);
    if (!grown) {
        reportText(kTextNotEnoughMemory);
        return nullptr;
    }
    fieldScratch_ = std::move(grown);
    fieldScratchSize_ = size;
    return fieldScratch_.get();
}

bool DataTable::putFieldText(std::string_view text) {
    if (!currentField_ || !currentField_->descriptor)
        return false;
    forgetRecordTexts();
    recordAsRead_ = false;
    storedMark_ = false;
    const FieldDescriptor& field = *currentField_->descriptor;
    if (!binaryValues_.empty())
        forgetBinaryValue();
    if (field.type & kFieldMemo) {
        if (MemoBuffer* memo = findMemo(field.name)) {
            currentMemo_ = memo;
            // A memo of any length is kept whole; the buffer always ends in a zero.
            if (text.size() + 1 > memo->size && !growMemo(*memo, text.size() + 1))
                return false;
            std::memset(memo->text.get(), 0, memo->size);
            std::memcpy(memo->text.get(), text.data(), text.size());
            return true;
        }
    }
    if ((field.type & kFieldTextMask) == 0)
        return false;
    const std::size_t stored = std::size_t{field.length} + caps_.trailingBytes;
    char* target = fieldBytes(recordBuffer_.get(), stored);
    if (!target)
        return false;
    char* copy = fieldScratch(stored + kFieldTextSlack + 1);
    if (!copy)
        return false;
    // The driver converts in the scratch block: the text up to the field's length, zeros after it
    // over the stored bytes and their terminator.
    const std::size_t used = std::min<std::size_t>(text.size(), field.length);
    std::memcpy(copy, text.data(), used);
    std::memset(copy + used, 0, stored + 1 - used);
    if (writeFieldText_)
        storedMark_ = writeFieldText_(copy, static_cast<std::int16_t>(field.length), field.type) == kStoredOverflowMark;
    else
        driver_->ProcessFieldWrite(copy, static_cast<std::int16_t>(field.length), field.type);
    std::memcpy(target, copy, stored);
    return true;
}

bool DataTable::changedElsewhere() {
    if (!recordBuffer_)
        return false;
    const std::vector<char> kept(recordBuffer_.get(), recordBuffer_.get() + recordLength_);
    const bool read = readRecord(false);
    const bool changed =
        read && recordNumber_ != 0 && std::memcmp(recordBuffer_.get(), savedRecord_.get(), recordLength_) != 0;
    closeDataFile();
    std::memcpy(recordBuffer_.get(), kept.data(), recordLength_);
    return changed;
}

bool DataTable::writeRecord(bool asNew) {
    if (!recordBuffer_)
        return false;
    if (!asNew && changedElsewhere()) {
        MessageBox(0, kTextUnableToUpdate, kCaptionChangedElsewhere, kTableStopStyle);
        return false;
    }
    if (asNew) {
        recordNumber_ = 0;
        resetMemoReferences();
    }
    if (!openDataFile(OF_READWRITE))
        return false;
    // Nothing, not even a memo, is written to a table the driver must not change.
    if (!mayChange(kNameWriteRecord)) {
        closeDataFile();
        return false;
    }
    removeKeys();
    if (!writeMemos() || !writeBinaryValues()) {
        closeDataFile();
        return false;
    }
    forgetRecordTexts();
    recordAsRead_ = false;
    if (!driver_->WriteRecord(dataFile_, &recordNumber_, recordBuffer_.get(), &recordLength_, &driverHeader_,
                              &numberOfRecords_, &deletedFlag_)) {
        // A record that could not be written is said so, not passed over.
        takeDriverError(kNameWriteRecord);
        closeDataFile();
        return false;
    }
    addKeys();
    std::memcpy(savedRecord_.get(), recordBuffer_.get(), recordLength_);
    closeDataFile();
    return true;
}

bool DataTable::eraseAllRecords() {
    if (!usable_ || !mayChange(kTextDeleteFile))
        return false;
    // Both files are emptied where they are (the same file, its links, owner and mode kept), and
    // only when both may be written, so that a refusal leaves the table as it was.
    if (!mayWrite(dataFileName_.c_str()) || (separateMemoFile_ && memoFileExists() && !mayWrite(memoFileName_.data())))
        return false;
    // The key files are cut to nothing first, so that until their empty trees are written at the
    // end they are made again from the records the table holds when it is next opened. The header is
    // written again over the records, with a count of 0, and the records are cut off after it; the
    // memo file follows, once no record uses its texts. A stop at any moment leaves a whole table,
    // its old records or none, and key files that lead to exactly those.
    if (!cutKeyFiles())
        return false;
    numberOfRecords_ = 0;
    recordNumber_ = 0;
    blankRecord();
    if (!writeHeader() || !emptyMemoFile())
        return false;
    // The records are gone now: a key file whose empty tree cannot be written stays cut to nothing,
    // and is made again from the records at the next open.
    clearKeyFiles();
    return true;
}
