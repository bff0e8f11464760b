// Binary values (kFieldBinaryValue): the bytes a field's reference names in the memo file, read and
// written through the driver's optional exports. A value put into a field waits with the record and
// is written with it, before the record, as its memos are.
#include "quillmox/table/data_table.h"

#include "quillmox/driver/value_notes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

bool holdsBinaryValue(const FieldNode* node) {
    return node && node->descriptor && (node->descriptor->type & kFieldBinaryValue) != 0;
}

}  // namespace

bool DataTable::getFieldBytes(std::string& bytes) {
    bytes.clear();
    if (!holdsBinaryValue(currentField_) || !readBinaryValue_)
        return false;
    const FieldDescriptor& field = *currentField_->descriptor;
    const char* stored = fieldBytes(recordBuffer_.get(), field.length);
    if (!stored)
        return false;
    const std::string reference(stored, strnlen(stored, field.length));
    if (std::strtoull(reference.c_str(), nullptr, 10) == 0)
        return true;
    // A value that cannot be read leaves its record readable with the value empty, counted.
    if (memoMissing_ || !openMemoFile(OF_READ)) {
        noteValueChange(kValueMemoUnreadable);
        return true;
    }
    std::int64_t length = readBinaryValue_(memoFile_, stored, field.type, nullptr, 0);
    if (length > 0) {
        bytes.resize(static_cast<std::size_t>(length));
        const std::int64_t read = readBinaryValue_(memoFile_, stored, field.type, bytes.data(), bytes.size());
        if (read != length)
            length = -1;
    }
    closeMemoFile();
    if (length < 0) {
        bytes.clear();
        // A held file another program changed is named, and the walk stops at the next record.
        if (!heldFileBroke())
            noteValueChange(kValueMemoUnreadable);
    }
    return true;
}

bool DataTable::putFieldBytes(const std::string& bytes) {
    if (!holdsBinaryValue(currentField_) || !writeBinaryValue_)
        return false;
    forgetRecordTexts();
    recordAsRead_ = false;
    forgetBinaryValue();
    binaryValues_.push_back({currentField_, bytes});
    return true;
}

void DataTable::forgetBinaryValue() {
    binaryValues_.erase(std::remove_if(binaryValues_.begin(), binaryValues_.end(),
                                       [this](const BinaryValue& value) { return value.field == currentField_; }),
                        binaryValues_.end());
}

bool DataTable::writeBinaryValues() {
    FieldNode* const kept = currentField_;
    std::vector<BinaryValue> waiting;
    waiting.swap(binaryValues_);
    for (const BinaryValue& value : waiting) {
        currentField_ = value.field;
        char* stored = fieldBytes(recordBuffer_.get(), value.field->descriptor->length);
        if (!stored)
            continue;
        // Only a value with bytes makes a missing memo file; an empty one leaves the field blank.
        if (!value.bytes.empty() && !memoFileForWriting()) {
            currentField_ = kept;
            return false;
        }
        if (memoMissing_) {
            std::memset(stored, 0, value.field->descriptor->length);
            continue;
        }
        if (!openMemoFile(OF_READWRITE)) {
            currentField_ = kept;
            return false;
        }
        const std::int16_t status =
            writeBinaryValue_(memoFile_, value.bytes.data(), value.bytes.size(), stored, value.field->descriptor->type);
        closeMemoFile();
        if (status != kDriverOk) {
            reportDriverStatus(kNameWriteMemo, status);
            currentField_ = kept;
            return false;
        }
    }
    currentField_ = kept;
    return true;
}
