// A table's memo texts: one buffer per memo field, in field order, each found by its field's name;
// the memo in hand, and the reference of a memo as the record holds it.
#pragma once

#include "contract/driver_contract.h"
#include "quillmox/table/heap_block.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TableFields;

struct MemoBuffer {
    std::string fieldName;
    HeapBlock text;  // size bytes, kMemoTextSize at first; grows for a longer memo
    std::size_t size = kMemoTextSize;
    bool unreadable = false;  // the record's memo could not be read (and was counted so)
};

class MemoTexts {
public:
    // A zero-filled buffer for each memo field, and room for a reference of width characters; false
    // when there is no memory for them (the buffers made so far are kept).
    bool make(TableFields& fields, std::size_t referenceWidth);
    bool empty() const { return memos_.empty(); }
    // The buffer of the field of that name (ignoring case), or null.
    MemoBuffer* find(const char* fieldName);
    const MemoBuffer* find(const char* fieldName) const;
    // Makes the memo's buffer hold at least size bytes, its text kept; false when there is no room.
    static bool grow(MemoBuffer& memo, std::size_t size);
    // The room the host gives a driver's ReadMemo for a longer memo: owner is the MemoBuffer.
    static char* room(void* owner, char* text, std::uint64_t length);
    // Zeroes every text.
    void clear();
    // The names of the memo fields, in order, with ", " between them.
    std::string fieldNames() const;

    MemoBuffer* current() const { return current_; }
    void setCurrent(MemoBuffer* memo) { current_ = memo; }
    // The reference of the memo in hand, zero-terminated.
    char* reference() const { return reference_.get(); }
    // The reference stored in a record (width characters) into reference(), and the buffer of the
    // field of that name current; false when either is missing.
    bool takeReference(const char* stored, std::size_t width, const char* fieldName);

private:
    std::vector<MemoBuffer> memos_;
    MemoBuffer* current_ = nullptr;
    HeapBlock reference_;
};
