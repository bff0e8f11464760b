// Memo texts: one buffer per memo field, read after every closing read and written with every record.
#include "quillmox/table/data_table.h"

#include "quillmox/driver/value_notes.h"

#include <cstdlib>
#include <cstring>

bool DataTable::makeMemoBuffers() {
    if (memos_.make(fields_, caps_.memoReferenceWidth))
        return true;
    messages_.reportText(kTextNotEnoughMemory);
    return false;
}

bool DataTable::growMemo(MemoBuffer& memo, std::size_t size) {
    if (MemoTexts::grow(memo, size))
        return true;
    messages_.reportText(kTextNotEnoughMemory);
    return false;
}

bool DataTable::loadMemoReference() {
    const std::size_t width = caps_.memoReferenceWidth;
    return memos_.takeReference(fieldBytes(width), width, fields_.field()->name);
}

// A memo that cannot be read (a reference past its file, a damaged block, no memo file) leaves its
// record readable with the memo empty; the run's report counts it. False without fields, and when
// the memo could not be read because another program changed a held file (named once; the walk
// stops there).
bool DataTable::readMemos() {
    // Without memo buffers there is nothing to read; the cursor ends on the last field all the same.
    if (memos_.empty() && fields_.head()) {
        fields_.setCurrent(fields_.head()->previous);
        return true;
    }
    if (!fields_.first())
        return false;
    do {
        if (fields_.type() != kFieldMemo || !loadMemoReference())
            continue;
        MemoBuffer& memo = *memos_.current();
        std::memset(memo.text.get(), 0, memo.size);
        memo.unreadable = false;
        if (std::strtoul(memos_.reference(), nullptr, 10) == 0)
            continue;
        if (files_.memoMissing()) {
            memo.unreadable = true;
            noteValueChange(kValueMemoUnreadable);
            continue;
        }
        if (!files_.openMemoFile(OF_READ))
            continue;
        const bool done = driver_.ReadMemo(files_.memoFile(), memo.text.get(), memos_.reference(), record_.length(),
                                           {MemoTexts::room, &memo});
        memo.text[memo.size - 1] = '\0';
        files_.closeMemoFile();
        if (!done) {
            std::memset(memo.text.get(), 0, memo.size);
            driver_.resetLastError();
            if (files_.broke())
                return false;
            memo.unreadable = true;
            noteValueChange(kValueMemoUnreadable);
        }
    } while (fields_.next());
    return true;
}

bool DataTable::writeMemos() {
    if (memos_.empty())
        return fields_.head() != nullptr;
    FieldNode* const kept = fields_.current();
    if (!fields_.first())
        return false;
    bool written = true;
    do {
        if (fields_.type() != kFieldMemo || !loadMemoReference())
            continue;
        // A memo file that cannot be made or does not open fails the write: its text is never
        // dropped unsaid.
        if (!files_.memoFileForWriting() || !files_.openMemoFile(OF_READWRITE)) {
            fields_.setCurrent(kept);
            return false;
        }
        const bool done =
            driver_.WriteMemo(files_.memoFile(), memos_.current()->text.get(), memos_.reference(), record_.length());
        files_.closeMemoFile();
        std::memcpy(fieldBytes(caps_.memoReferenceWidth), memos_.reference(), caps_.memoReferenceWidth);
        if (!done) {
            takeDriverError(kNameWriteMemo);
            written = false;
        }
    } while (fields_.next());
    fields_.setCurrent(kept);
    return written;
}

void DataTable::resetMemoReferences() {
    if (memos_.empty())
        return;
    FieldNode* const kept = fields_.current();
    if (fields_.first()) {
        do {
            if (fields_.type() != kFieldMemo || !memos_.reference())
                continue;
            char* stored = fieldBytes(caps_.memoReferenceWidth);
            if (!stored)
                continue;
            std::memset(memos_.reference(), '0', caps_.memoReferenceWidth);
            memos_.reference()[caps_.memoReferenceWidth] = '\0';
            std::memcpy(stored, memos_.reference(), caps_.memoReferenceWidth);
        } while (fields_.next());
    }
    fields_.setCurrent(kept);
}
