/*
 * Keeps a zero-filled text buffer for each memo field and a terminated copy of the reference in
 * hand. make builds both from the field list; takeReference then picks the buffer by field name,
 * and room lets a driver enlarge it in the middle of a read.
 */
#include "quillmox/table/memo_texts.h"

#include "quillmox/table/table_fields.h"

#include <strings.h>

#include <cstdint>
#include <cstring>

bool MemoTexts::make(TableFields& fields, std::size_t referenceWidth) {
    memos_.clear();
    if (fields.first()) {
        do {
            // In a do-while, continue goes to the condition, so fields.next() still moves on past
            // a field that is no memo.
            if (fields.type() != kFieldMemo)
                continue;
            MemoBuffer memo{fields.field()->name ? fields.field()->name : "", allocateBlock(kMemoTextSize)};
            if (!memo.text)
                return false;
            memos_.push_back(std::move(memo));
        } while (fields.next());
    }
    // Set after the loop, since push_back may move the buffers and leave an earlier pointer
    // dangling.
    current_ = memos_.empty() ? nullptr : &memos_.front();
    reference_ = allocateBlock(referenceWidth + 1);
    return reference_ != nullptr;
}

MemoBuffer* MemoTexts::find(const char* fieldName) {
    return const_cast<MemoBuffer*>(static_cast<const MemoTexts*>(this)->find(fieldName));
}

const MemoBuffer* MemoTexts::find(const char* fieldName) const {
    for (const MemoBuffer& memo : memos_)
        if (strcasecmp(memo.fieldName.c_str(), fieldName ? fieldName : "") == 0)
            return &memo;
    return nullptr;
}

// Replaces the block, so a pointer taken from memo.text before a successful call is dead
// afterwards. On failure the old block and size stay as they were.
bool MemoTexts::grow(MemoBuffer& memo, std::size_t size) {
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

// Without room the driver reads the memo as far as its buffer goes and notes the cut.
char* MemoTexts::room(void* owner, char* text, std::uint64_t length) {
    // The text must be the memo's own current block, and the limit on length keeps the added
    // terminator byte from wrapping to 0.
    auto* memo = static_cast<MemoBuffer*>(owner);
    if (memo == nullptr || text != memo->text.get() || length >= SIZE_MAX ||
        !grow(*memo, static_cast<std::size_t>(length) + 1))
        return nullptr;
    return memo->text.get();
}

std::string MemoTexts::fieldNames() const {
    std::string names;
    for (const MemoBuffer& memo : memos_)
        names += (names.empty() ? "" : ", ") + memo.fieldName;
    return names;
}

void MemoTexts::clear() {
    for (MemoBuffer& memo : memos_)
        std::memset(memo.text.get(), 0, memo.size);
}

// width must not exceed the referenceWidth given to make, which sized the block with one byte more
// for the zero.
bool MemoTexts::takeReference(const char* stored, std::size_t width, const char* fieldName) {
    current_ = find(fieldName);
    if (!stored || !reference_ || !current_)
        return false;
    std::memcpy(reference_.get(), stored, width);
    reference_[width] = '\0';
    return true;
}
