// Memo texts: one buffer per memo field, read after every closing read and written with every record.
#include "quillmox/table/data_table.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

bool DataTable::makeMemoBuffers() {
    memos_.clear();
    if (firstField()) {
        do {
            if (currentField_->descriptor->type != kFieldMemo)
                continue;
            MemoBuffer memo{currentField_->descriptor->name ? currentField_->descriptor->name : "",
                            allocateBlock(kMemoTextSize)};
            if (!memo.text) {
                reportText(kTextNotEnoughMemory);
                return false;
            }
            memos_.push_back(std::move(memo));
        } while (nextField());
    }
    currentMemo_ = memos_.empty() ? nullptr : &memos_.front();
    memoReference_ = allocateBlock(std::size_t{caps_.memoReferenceWidth} + 1);
    if (!memoReference_) {
        reportText(kTextNotEnoughMemory);
        return false;
    }
    return true;
}

MemoBuffer* DataTable::findMemo(const char* fieldName) {
    for (MemoBuffer& memo : memos_)
        if (strcasecmp(memo.fieldName.c_str(), fieldName ? fieldName : "") == 0)
            return &memo;
    return nullptr;
}

// The current memo field's reference from the record into memoReference, and its buffer current.
bool DataTable::loadMemoReference() {
    const std::size_t width = caps_.memoReferenceWidth;
    const char* stored = fieldBytes(recordBuffer_.get(), width);
    currentMemo_ = findMemo(currentField_->descriptor->name);
    if (!stored || !memoReference_ || !currentMemo_)
        return false;
    std::memcpy(memoReference_.get(), stored, width);
    memoReference_[width] = '\0';
    return true;
}

// False when a memo of this record could not be read (a failure of an earlier call does not count).
bool DataTable::readMemos() {
    // Without memo buffers there is nothing to read; the cursor ends on the last field all the same.
    if (memos_.empty() && fields_) {
        currentField_ = fields_->previous;
        return true;
    }
    if (!firstField())
        return false;
    bool read = true;
    do {
        if (currentField_->descriptor->type != kFieldMemo || !loadMemoReference())
            continue;
        std::memset(currentMemo_->text.get(), 0, kMemoTextSize);
        if (std::strtoul(memoReference_.get(), nullptr, 10) == 0)
            continue;
        if (!openMemoFile(OF_READ))
            continue;
        const bool done =
            driver_->ReadMemo(memoFile_, currentMemo_->text.get(), memoReference_.get(), recordLength_);
        currentMemo_->text[kMemoTextSize - 1] = '\0';
        closeMemoFile();
        if (!done) {
            takeDriverError(kNameReadMemo);
            read = false;
        }
    } while (nextField());
    return read;
}

bool DataTable::writeMemos() {
    if (memos_.empty())
        return fields_ != nullptr;
    FieldNode* const kept = currentField_;
    if (!firstField())
        return false;
    bool written = true;
    do {
        if (currentField_->descriptor->type != kFieldMemo || !loadMemoReference())
            continue;
        // A memo file that does not open fails the write: its text is never dropped unsaid.
        if (!openMemoFile(OF_READWRITE)) {
            currentField_ = kept;
            return false;
        }
        const bool done =
            driver_->WriteMemo(memoFile_, currentMemo_->text.get(), memoReference_.get(), recordLength_);
        closeMemoFile();
        std::memcpy(fieldBytes(recordBuffer_.get(), caps_.memoReferenceWidth), memoReference_.get(),
                    caps_.memoReferenceWidth);
        if (!done) {
            takeDriverError(kNameWriteMemo);
            written = false;
        }
    } while (nextField());
    currentField_ = kept;
    return written;
}

void DataTable::resetMemoReferences() {
    if (memos_.empty())
        return;
    FieldNode* const kept = currentField_;
    if (firstField()) {
        do {
            if (currentField_->descriptor->type != kFieldMemo || !memoReference_)
                continue;
            char* stored = fieldBytes(recordBuffer_.get(), caps_.memoReferenceWidth);
            if (!stored)
                continue;
            std::memset(memoReference_.get(), '0', caps_.memoReferenceWidth);
            memoReference_[caps_.memoReferenceWidth] = '\0';
            std::memcpy(stored, memoReference_.get(), caps_.memoReferenceWidth);
        } while (nextField());
    }
    currentField_ = kept;
}
