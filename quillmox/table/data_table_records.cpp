// Record access: counting, walking, field values as text, writing, the change check and erasing.
#include "quillmox/table/data_table.h"

#include "quillmox/driver/value_notes.h"

#include "platform/ui/window_core.h"

#include <algorithm>
#include <cstring>

std::uint32_t DataTable::recordCount() {
    // A table whose driver did not load has no records, and says nothing more about it.
    if (!usable_ || !files_.openDataFile(OF_READ))
        return record_.recordCount();
    const bool counted = record_.count(driver_, files_.dataFile());
    files_.closeDataFile();
    if (!counted)
        takeDriverError(kNameGetNumberofRecords);
    return record_.recordCount();
}

bool DataTable::readRecord(bool closeAfter) {
    if (record_.number() == 0 && !closeAfter)
        return files_.openDataFile(OF_READWRITE);
    if (record_.number() == 0 || record_.number() > record_.recordCount() || !record_.made())
        return false;
    if (!files_.openDataFile(closeAfter ? OF_READ : OF_READWRITE))
        return false;
    const bool read = record_.read(driver_, files_.dataFile());
    if (closeAfter)
        files_.closeDataFile();
    if (!tookRecord(read))
        return false;
    if (closeAfter) {
        record_.keep();
        if (!readMemos())
            return false;
    }
    return visible();
}

bool DataTable::tookRecord(bool read) {
    record_.setAsRead(read);
    if (read)
        return true;
    if (driver_.lastError() == kDriverNoRecord) {
        driver_.resetLastError();
    } else {
        takeDriverError(kNameReadRecord);
        messages_.setLastError(0);
    }
    return false;
}

// The read of the re-index loop: on the data file already open, leaving savedRecord alone.
bool DataTable::readOpenRecord() {
    if (record_.number() == 0 || record_.number() > record_.recordCount() || !record_.made())
        return false;
    if (!tookRecord(record_.read(driver_, files_.dataFile())))
        return false;
    if (!readMemos())
        return false;
    return visible();
}

bool DataTable::readForward(bool& empty) {
    const bool held = usable_ && files_.openDataFile(OF_READ);
    // During a run the count the driver gave with the record before stands: the walk asks for it
    // only at its start.
    if (held && !(files_.held() && record_.number() != 0)) {
        const bool counted = record_.count(driver_, files_.dataFile());
        if (!counted)
            takeDriverError(kNameGetNumberofRecords);
    }
    empty = record_.recordCount() == 0;
    bool found = false;
    while (!empty && !found && !files_.broken() && record_.advance()) {
        if (!held) {
            found = readRecord(true);
        } else if (record_.made() && tookRecord(record_.read(driver_, files_.dataFile()))) {
            record_.keep();
            found = readMemos() && visible();
        }
    }
    if (held)
        files_.closeDataFile();
    return found;
}

bool DataTable::firstOpenRecord() {
    record_.setNumber(0);
    while (record_.advance())
        if (readOpenRecord())
            return true;
    record_.setNumber(0);
    blankRecord();
    return false;
}

bool DataTable::nextOpenRecord() {
    while (record_.advance())
        if (readOpenRecord())
            return true;
    return false;
}

bool DataTable::firstRecord() {
    if (viewMode_ == ViewMode::ByKey)
        return recordCount() != 0 && moveCurrentKey(&DriverIndex::FirstKey) && readRecord(true);
    const std::uint32_t kept = record_.number();
    record_.setNumber(0);
    bool empty = false;
    if (readForward(empty))
        return true;
    if (empty) {
        record_.setNumber(kept);
        return false;
    }
    record_.setNumber(0);
    blankRecord();
    return false;
}

bool DataTable::nextRecord() {
    if (viewMode_ == ViewMode::ByKey) {
        if (recordCount() == 0)
            return false;
        const std::uint32_t kept = record_.number();
        if (moveCurrentKey(&DriverIndex::NextKey) && readRecord(true))
            return true;
        record_.setNumber(kept);
        if (record_.number() != 0) {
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
    record_.setNumber(record_.recordCount() + 1);
    while (record_.back())
        if (readRecord(true))
            return true;
    record_.setNumber(0);
    blankRecord();
    return false;
}

void DataTable::blankRecord() {
    record_.blank();
    memos_.clear();
}

std::size_t DataTable::fieldTextSize(const FieldDescriptor& field) const {
    if (field.type & kFieldMemo) {
        const MemoBuffer* memo = memos_.find(field.name);
        return std::max(memo ? memo->size : 0, std::size_t{kMemoTextSize}) + 1;
    }
    return std::size_t{field.length} + caps_.trailingBytes + kFieldTextSlack + 1;
}

std::size_t DataTable::fieldTextSize() const { return fields_.field() ? fieldTextSize(*fields_.field()) : 1; }

bool DataTable::getFieldText(char* out) {
    if (!fields_.field() || !out)
        return false;
    const FieldDescriptor& field = *fields_.field();
    if (field.type & kFieldMemo) {
        if (MemoBuffer* memo = memos_.find(field.name)) {
            memos_.setCurrent(memo);
            std::memcpy(out, memo->text.get(), memo->size);
            out[memo->size] = '\0';
            return true;
        }
    }
    if ((field.type & kFieldTextMask) == 0)
        return false;
    const char* stored = fieldBytes(field.length);
    if (!stored)
        return false;
    // The driver converts in the caller's block of the full text size, which then holds a
    // terminated text.
    const std::size_t size = fieldTextSize(field);
    std::memset(out, 0, size);
    std::memcpy(out, stored, field.length);
    if (out[0] != '\0')
        driver_.ProcessFieldRead(out, static_cast<std::int16_t>(field.length), field.type);
    else if (std::any_of(stored, stored + field.length, [](char c) { return c != '\0' && c != ' '; }))
        noteValueChange(kValueZeroBytes);  // what follows a leading zero byte is not read
    out[size - 1] = '\0';
    return true;
}

char* DataTable::fieldScratch(std::size_t size) {
    char* scratch = record_.scratch(size);
    if (!scratch)
        messages_.reportText(kTextNotEnoughMemory);
    return scratch;
}

bool DataTable::putFieldText(std::string_view text) {
    if (!fields_.field())
        return false;
    record_.changed();
    storedMark_ = false;
    const FieldDescriptor& field = *fields_.field();
    if (!record_.binaryValues().empty())
        forgetBinaryValue();
    if (field.type & kFieldMemo) {
        if (MemoBuffer* memo = memos_.find(field.name)) {
            memos_.setCurrent(memo);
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
    char* target = fieldBytes(stored);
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
        driver_.ProcessFieldWrite(copy, static_cast<std::int16_t>(field.length), field.type);
    std::memcpy(target, copy, stored);
    return true;
}

bool DataTable::changedElsewhere() {
    if (!record_.made())
        return false;
    const std::vector<char> kept(record_.bytes(), record_.bytes() + record_.length());
    const bool read = readRecord(false);
    const bool changed = read && record_.number() != 0 && record_.differsFromKept();
    files_.closeDataFile();
    std::memcpy(record_.bytes(), kept.data(), record_.length());
    return changed;
}

bool DataTable::writeRecord(bool asNew) {
    if (!record_.made())
        return false;
    if (!asNew && changedElsewhere()) {
        MessageBox(0, kTextUnableToUpdate, kCaptionChangedElsewhere, kTableStopStyle);
        return false;
    }
    if (asNew) {
        record_.setNumber(0);
        resetMemoReferences();
    }
    if (!files_.openDataFile(OF_READWRITE))
        return false;
    // Nothing, not even a memo, is written to a table the driver must not change.
    if (!mayChangeUnder(kNameWriteRecord)) {
        files_.closeDataFile();
        return false;
    }
    removeKeys();
    if (!writeMemos() || !writeBinaryValues()) {
        files_.closeDataFile();
        return false;
    }
    record_.changed();
    if (!record_.write(driver_, files_.dataFile())) {
        // A record that could not be written is said so, not passed over.
        takeDriverError(kNameWriteRecord);
        files_.closeDataFile();
        return false;
    }
    addKeys();
    // Outside a run the key files take the new count at once; a run's, once its records are on the
    // disk (releaseFiles).
    if (!files_.held())
        keys_.tellRecordCount(record_.recordCount());
    record_.keep();
    files_.closeDataFile();
    return true;
}

bool DataTable::releaseFiles() {
    const bool held = files_.held();
    const bool released = files_.release();
    // The key files and the production index follow the records they index.
    if (held && released)
        keys_.tellRecordCount(record_.recordCount());
    const bool closed = closeTableIndex();
    return released && closed;
}

bool DataTable::eraseAllRecords() {
    if (!usable_ || !mayChangeUnder(kTextDeleteFile))
        return false;
    // Both files are emptied where they are (the same file, its links, owner and mode kept), and
    // only when both may be written, so that a refusal leaves the table as it was.
    if (!files_.mayWrite(dataFileName_.c_str()) ||
        (files_.separateMemoFile() && files_.memoFileExists() && !files_.mayWrite(files_.memoFileName())))
        return false;
    // The key files are cut to nothing first, so that until their empty trees are written at the
    // end they are made again from the records the table holds when it is next opened. The header is
    // written again over the records, with a count of 0, and the records are cut off after it; the
    // memo file follows, once no record uses its texts. A stop at any moment leaves a whole table,
    // its old records or none, and key files that lead to exactly those.
    if (!keys_.cut(messages_))
        return false;
    // The files are held while they are emptied, so that each new header is on the disk before
    // what it no longer counts is cut off.
    const bool heldBefore = files_.held();
    if (!holdFiles(true))
        return false;
    record_.setRecordCount(0);
    record_.setNumber(0);
    blankRecord();
    const bool emptied = writeHeader() && files_.emptyMemoFile();
    if ((!heldBefore && !files_.release()) || !emptied)
        return false;
    // The records are gone now: a key file whose empty tree cannot be written stays cut to nothing,
    // and is made again from the records at the next open.
    keys_.clear();
    return true;
}
