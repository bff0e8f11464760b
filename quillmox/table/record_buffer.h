// A table's record as the driver stores it, with the figures the driver keeps with it: the record
// buffer and the copy of the record as last read or written, the record's number and length, the
// table's record count, the driver's header value and the record's deleted mark; and what the table
// keeps of the record in hand: its texts as the driver gives them in one call, each field's text
// asked on its own, the binary values put since it was written, and the scratch block a field's
// text is converted in.
#pragma once

#include "contract/driver_contract.h"
#include "platform/win/win_types.h"
#include "quillmox/table/heap_block.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class DriverLibrary;
class TableFields;

class RecordBuffer {
public:
    // The buffers for records of the length the driver reported, zero-filled; false when there is no
    // room for them (the table then has none).
    bool make();
    bool made() const { return buffer_ != nullptr; }
    // Zeroes the record and its copy; the texts are forgotten.
    void blank();

    // The driver's calls on the record and its figures, on the open data file.
    bool readHeader(DriverLibrary& driver, HFILE file, const char* fileName, FieldNode** read);
    bool writeHeader(DriverLibrary& driver, HFILE file, const char* fileName, FieldNode** fields);
    bool count(DriverLibrary& driver, HFILE file);
    bool read(DriverLibrary& driver, HFILE file);
    bool write(DriverLibrary& driver, HFILE file);

    std::uint32_t number() const { return number_; }
    void setNumber(std::uint32_t number) { number_ = number; }
    // The next record number, true while it is one of the table's; the one before, true while it
    // is above 0.
    bool advance() { return ++number_ <= count_; }
    bool back() { return --number_ > 0; }
    // Where a key file's walk puts the number of the record it finds.
    std::uint32_t* numberSlot() { return &number_; }
    std::uint32_t length() const { return length_; }
    std::uint32_t recordCount() const { return count_; }
    void setRecordCount(std::uint32_t count) { count_ = count; }
    bool deleted() const { return deleted_ != 0; }
    std::uint32_t* lengthSlot() { return &length_; }
    std::uint32_t* headerSlot() { return &header_; }
    const std::uint32_t& header() const { return header_; }
    std::uint32_t* countSlot() { return &count_; }

    char* bytes() { return buffer_.get(); }
    // The record as a read left it, or as last written.
    void keep() { std::memcpy(saved_.get(), buffer_.get(), length_); }
    bool differsFromKept() const { return std::memcmp(buffer_.get(), saved_.get(), length_) != 0; }
    // The bytes of a field, width bytes from its offset, in the record or in the kept copy; null
    // when they do not lie within the record.
    char* fieldBytes(const FieldNode* node, std::size_t width) { return within(buffer_.get(), node, width); }
    const char* keptFieldBytes(const FieldNode* node, std::size_t width) const {
        return within(saved_.get(), node, width);
    }

    // Whether the buffer holds a record as a read left it (set by the read, cleared by any change).
    bool asRead() const { return asRead_; }
    void setAsRead(bool asRead) {
        asRead_ = asRead;
        textsValid_ = false;
        valuesValid_ = false;
    }
    // The record changed: its texts are those of a record being filled, asked field by field.
    void changed() { setAsRead(false); }
    // The texts of every field, in order, as the driver gives them for the record as read: loaded
    // once per record; null when the driver gives none or they do not hold one text per field.
    // giveTexts is the driver's GetMeasuredRecordTexts, null for a driver without it.
    const std::vector<std::string_view>* texts(GetMeasuredRecordTextsFn giveTexts, TableFields& fields);
    // The same texts, each where the driver gives it (giveViews): those that are the record's bytes as
    // they lie are views into the record, followed by its next bytes rather than a zero byte. As
    // texts() where the driver has no such export.
    const std::vector<std::string_view>* values(GetRecordTextViewsFn giveViews, GetMeasuredRecordTextsFn giveTexts,
                                                TableFields& fields);
    // The copy of the field's text at a position asked of the driver on its own, kept apart from the
    // others' so that all the texts of one record hold together; position -1 has one too.
    std::string& textCopy(int position, std::size_t fields);

    // The block a field's text is converted in, at least size bytes, kept from call to call; null
    // when it cannot grow to that size.
    char* scratch(std::size_t size);

    // The binary values put into the record since it was last written, waiting to be written with it,
    // each with the type of memo block it is to be kept in, when that is known.
    struct BinaryValue {
        FieldNode* field;
        std::string bytes;
        std::optional<std::uint32_t> blockType;
    };
    std::vector<BinaryValue>& binaryValues() { return binaryValues_; }

private:
    char* within(char* block, const FieldNode* node, std::size_t width) const;
    const char* within(const char* block, const FieldNode* node, std::size_t width) const {
        return within(const_cast<char*>(block), node, width);
    }
    bool loadTexts(GetMeasuredRecordTextsFn giveTexts, TableFields& fields);
    bool loadValues(GetRecordTextViewsFn giveViews, TableFields& fields);
    // The room the texts of a record take, in the driver's block.
    std::size_t textsRoom(TableFields& fields) const;

    HeapBlock buffer_;
    HeapBlock saved_;
    std::uint32_t number_ = 0;  // 1-based; 0: no record, or one not yet written
    std::uint32_t length_ = 0;
    std::uint32_t count_ = 0;
    std::uint32_t header_ = 0;  // the driver's, never looked into
    std::int16_t deleted_ = 0;
    bool asRead_ = false;
    // The texts of the record in the buffer, and a view of each field's, while textsValid_.
    std::vector<char> texts_;
    std::vector<std::string_view> textViews_;
    std::vector<std::uint32_t> textLengths_;  // their lengths, as the driver measured them
    bool textsValid_ = false;
    // The texts as values(): the block of those the driver wrote, where each starts and its length.
    std::vector<char> valueTexts_;
    std::vector<const char*> valueStarts_;
    std::vector<std::uint32_t> valueLengths_;
    std::vector<std::string_view> valueViews_;
    bool valuesValid_ = false;
    std::vector<std::string> textCopies_;  // each field's last text asked of the driver, by position
    HeapBlock scratch_;
    std::size_t scratchSize_ = 0;
    std::vector<BinaryValue> binaryValues_;
};
