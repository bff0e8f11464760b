// Binary values (kFieldBinaryValue) and memos as bytes: what a field's reference names in the memo
// file, read and written through the driver's optional exports. A value put into a field waits with the record and
// is written with it, before the record, as its memos are.
#include "quillmox/table/data_table.h"

#include "quillmox/driver/value_notes.h"

#include <cstdlib>
#include <cstring>

namespace {

// A binary value's field, or a memo field: the bytes its reference names in the memo file.
bool holdsMemoBytes(const FieldNode* node) {
    return node && node->descriptor &&
           ((node->descriptor->type & kFieldBinaryValue) != 0 || node->descriptor->type == kFieldMemo);
}

}  // namespace

bool DataTable::getFieldBytes(std::string& bytes) {
    std::optional<std::uint32_t> blockType;
    return getStoredBytes(bytes, blockType);
}

bool DataTable::getStoredBytes(std::string& bytes, std::optional<std::uint32_t>& blockType) {
    bytes.clear();
    blockType.reset();
    if (!holdsMemoBytes(fields_.current()) || !readBinaryValue_)
        return false;
    const FieldDescriptor& field = *fields_.field();
    const char* stored = fieldBytes(field.length);
    if (!stored)
        return false;
    const std::string reference(stored, strnlen(stored, field.length));
    if (std::strtoull(reference.c_str(), nullptr, 10) == 0)
        return true;
    // A memo the record's read could not read has been counted already.
    if (const MemoBuffer* memo = field.type == kFieldMemo ? memos_.find(field.name) : nullptr; memo && memo->unreadable)
        return true;
    // A value that cannot be read leaves its record readable with the value empty, counted.
    if (files_.memoMissing() || !files_.openMemoFile(OF_READ)) {
        noteValueChange(kValueMemoUnreadable);
        return true;
    }
    // The type of block it is kept in comes with the value, from a driver that tells it.
    std::uint32_t type = kMemoBlockText;
    const auto read = [&](char* into, std::uint64_t size) {
        return readStoredMemo_ ? readStoredMemo_(files_.memoFile(), stored, field.type, into, size, &type)
                               : readBinaryValue_(files_.memoFile(), stored, field.type, into, size);
    };
    std::int64_t length = read(nullptr, 0);
    if (length > 0) {
        bytes.resize(static_cast<std::size_t>(length));
        if (read(bytes.data(), bytes.size()) != length)
            length = -1;
    }
    if (length >= 0 && readStoredMemo_)
        blockType = type;
    files_.closeMemoFile();
    if (length < 0) {
        bytes.clear();
        // A held file another program changed is named, and the walk stops at the next record.
        if (!files_.broke())
            noteValueChange(kValueMemoUnreadable);
    }
    return true;
}

bool DataTable::putFieldBytes(const std::string& bytes) { return putStoredBytes(bytes, std::nullopt); }

bool DataTable::putStoredBytes(const std::string& bytes, std::optional<std::uint32_t> blockType) {
    if (!holdsMemoBytes(fields_.current()) || !writeBinaryValue_)
        return false;
    record_.changed();
    forgetBinaryValue();
    record_.binaryValues().push_back({fields_.current(), bytes, blockType});
    return true;
}

void DataTable::forgetBinaryValue() {
    std::erase_if(record_.binaryValues(),
                  [this](const RecordBuffer::BinaryValue& value) { return value.field == fields_.current(); });
}

bool DataTable::writeBinaryValues() {
    FieldNode* const kept = fields_.current();
    std::vector<RecordBuffer::BinaryValue> waiting;
    waiting.swap(record_.binaryValues());
    for (const RecordBuffer::BinaryValue& value : waiting) {
        fields_.setCurrent(value.field);
        char* stored = fieldBytes(value.field->descriptor->length);
        if (!stored)
            continue;
        // Only a value with bytes makes a missing memo file; an empty one leaves the field blank.
        if (!value.bytes.empty() && !files_.memoFileForWriting()) {
            fields_.setCurrent(kept);
            return false;
        }
        if (files_.memoMissing()) {
            std::memset(stored, 0, value.field->descriptor->length);
            continue;
        }
        if (!files_.openMemoFile(OF_READWRITE)) {
            fields_.setCurrent(kept);
            return false;
        }
        const std::uint32_t type = value.field->descriptor->type;
        const std::int16_t status =
            value.blockType && writeStoredMemo_
                ? writeStoredMemo_(files_.memoFile(), value.bytes.data(), value.bytes.size(), stored, type,
                                   *value.blockType)
                : writeBinaryValue_(files_.memoFile(), value.bytes.data(), value.bytes.size(), stored, type);
        files_.closeMemoFile();
        if (status != kDriverOk) {
            messages_.reportDriverStatus(kNameWriteMemo, status);
            fields_.setCurrent(kept);
            return false;
        }
    }
    fields_.setCurrent(kept);
    return true;
}
