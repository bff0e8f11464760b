// Memo texts: one buffer per memo field, read after every closing read and written with every record.
#include "quillmox/table/data_table.h"

#include "quillmox/driver/value_notes.h"

#include <strings.h>

#include <cstdint>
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
    return const_cast<MemoBuffer*>(static_cast<const DataTable*>(this)->findMemo(fieldName));
}

const MemoBuffer* DataTable::findMemo(const char* fieldName) const {
    for (const MemoBuffer& memo : memos_)
        if (strcasecmp(memo.fieldName.c_str(), fieldName ? fieldName : "") == 0)
            return &memo;
    return nullptr;
}

namespace {
// Makes the memo's buffer hold at least size bytes, its text kept; false when there is no room.
bool enlarge(MemoBuffer& memo, std::size_t size) {
    if (size <= memo.size)
        return true;
    HeapBlock grown = allocateBlock(size);
    if (!grown)
        return false;
    std::memcpy(grown.get(), memo.text.get(), memo.size);
    memo.text = std::move(grown);
    memo.size = size;
    return true;
}
}  // namespace

bool DataTable::growMemo(MemoBuffer& memo, std::size_t size) {
    if (enlarge(memo, size))
        return true;
    reportText(kTextNotEnoughMemory);
    return false;
}

// Without room the driver reads the memo as far as its buffer goes and notes the cut.
char* DataTable::memoRoom(void* owner, char* text, std::uint64_t length) {
    auto* memo = static_cast<MemoBuffer*>(owner);
    if (memo == nullptr || text != memo->text.get() || length >= SIZE_MAX ||
        !enlarge(*memo, static_cast<std::size_t>(length) + 1))
        return nullptr;
    return memo->text.get();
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

// A memo that cannot be read (a reference past its file, a damaged block, no memo file) leaves its
// record readable with the memo empty; the run's report counts it. False without fields, and when
// the memo could not be read because another program changed a held file (named once; the walk
// stops there).
bool DataTable::readMemos() {
    // Without memo buffers there is nothing to read; the cursor ends on the last field all the same.
    if (memos_.empty() && fields_) {
        currentField_ = fields_->previous;
        return true;
    }
    if (!firstField())
        return false;
    do {
        if (currentField_->descriptor->type != kFieldMemo || !loadMemoReference())
            continue;
        std::memset(currentMemo_->text.get(), 0, currentMemo_->size);
        if (std::strtoul(memoReference_.get(), nullptr, 10) == 0)
            continue;
        if (memoMissing_) {
            noteValueChange(kValueMemoUnreadable);
            continue;
        }
        if (!openMemoFile(OF_READ))
            continue;
        const bool done = driver_->ReadMemo(memoFile_, currentMemo_->text.get(), memoReference_.get(), recordLength_,
                                            {memoRoom, currentMemo_});
        currentMemo_->text[currentMemo_->size - 1] = '\0';
        closeMemoFile();
        if (!done) {
            std::memset(currentMemo_->text.get(), 0, currentMemo_->size);
            driver_->resetLastError();
            if (heldFileBroke())
                return false;
            noteValueChange(kValueMemoUnreadable);
        }
    } while (nextField());
    return true;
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
        // A memo file that cannot be made or does not open fails the write: its text is never
        // dropped unsaid.
        if (!memoFileForWriting() || !openMemoFile(OF_READWRITE)) {
            currentField_ = kept;
            return false;
        }
        const bool done = driver_->WriteMemo(memoFile_, currentMemo_->text.get(), memoReference_.get(), recordLength_);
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
