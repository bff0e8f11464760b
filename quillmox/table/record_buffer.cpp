/*
 * Holds a table's record bytes with the length, header, count and number that the driver calls
 * share by address, and turns the record into field texts. The length must be known before make
 * sizes the two blocks from it. Texts and values are asked of the driver once for a record as read
 * and then served from cached views, until they are marked stale.
 */
#include "quillmox/table/record_buffer.h"

#include "quillmox/driver/driver_library.h"
#include "quillmox/table/table_fields.h"

// Both blocks exist or neither does. The extra byte leaves a zero behind the last field, and later
// bounds checks use length_, so a changed length needs a new make.
bool RecordBuffer::make() {
    buffer_ = allocateBlock(std::size_t{length_} + 1);
    saved_ = allocateBlock(std::size_t{length_} + 1);
    if (buffer_ && saved_)
        return true;
    buffer_.reset();
    saved_.reset();
    return false;
}

void RecordBuffer::blank() {
    changed();
    if (buffer_)
        std::memset(buffer_.get(), 0, length_);
    if (saved_)
        std::memset(saved_.get(), 0, length_);
}

bool RecordBuffer::readHeader(DriverLibrary& driver, HFILE file, const char* fileName, FieldNode** read) {
    return driver.ReadHeader(file, fileName, read, &length_, &header_, &count_);
}

bool RecordBuffer::writeHeader(DriverLibrary& driver, HFILE file, const char* fileName, FieldNode** fields) {
    return driver.WriteHeader(file, fileName, fields, &length_, &header_, &count_);
}

bool RecordBuffer::count(DriverLibrary& driver, HFILE file) { return driver.GetNumberofRecords(file, &count_); }

bool RecordBuffer::read(DriverLibrary& driver, HFILE file) {
    return driver.ReadRecord(file, &number_, buffer_.get(), &length_, &header_, &count_, &deleted_);
}

bool RecordBuffer::write(DriverLibrary& driver, HFILE file) {
    return driver.WriteRecord(file, &number_, buffer_.get(), &length_, &header_, &count_, &deleted_);
}

// A field may reach into the extra byte but no further: with length_ 10 and offset 8, width 3 ends
// at 11 and passes, while width 4 gives null. The negative offset is refused first because the
// cast would make it huge.
char* RecordBuffer::within(char* block, const FieldNode* node, std::size_t width) const {
    if (!block || !node || node->offset < 0)
        return nullptr;
    const std::size_t offset = static_cast<std::size_t>(node->offset);
    if (offset + width > std::size_t{length_} + 1)
        return nullptr;
    return block + offset;
}

std::size_t RecordBuffer::textsRoom(TableFields& fields) const {
    // Every text fits its field's length with the conversion's room to spare, and a terminator.
    return std::size_t{length_} + std::size_t{fields.count()} * (kFieldTextSlack + 1) + 1;
}

bool RecordBuffer::loadTexts(GetMeasuredRecordTextsFn giveTexts, TableFields& fields) {
    if (!giveTexts || !buffer_)
        return false;
    // The block grows but does not shrink, and it is resized before its address is taken for the
    // views, as growing may move it.
    const std::size_t room = textsRoom(fields);
    if (texts_.size() < room)
        texts_.resize(room);
    const std::size_t count = fields.order().size();
    textViews_.resize(count);
    const char* const texts = texts_.data();
    // Each text, up to its zero, as the driver measured it; the views keep their room from record to
    // record. The texts must be exactly one for each field.
    textLengths_.resize(count);
    const std::uint32_t used =
        giveTexts(buffer_.get(), &length_, &header_, texts_.data(), static_cast<std::uint32_t>(room),
                  textLengths_.data(), static_cast<std::uint32_t>(count));
    // The texts lie one after another, each with its zero. Lengths 2, 0 and 1 put them at 0, 3 and
    // 4 and end at 6, so the driver must report 6 bytes used; any other total, or 0, makes the
    // whole set invalid.
    std::size_t at = 0;
    std::size_t given = 0;
    for (; used != 0 && given < count; ++given) {
        textViews_[given] = std::string_view(texts + at, textLengths_[given]);
        at += std::size_t{textLengths_[given]} + 1;
    }
    textsValid_ = used != 0 && given == count && at == used;
    return textsValid_;
}

// A valid set is returned without a driver call; after a failed load the next call asks again. The
// views point into texts_, so they last until the next load.
const std::vector<std::string_view>* RecordBuffer::texts(GetMeasuredRecordTextsFn giveTexts, TableFields& fields) {
    if (!asRead_ || !(textsValid_ || loadTexts(giveTexts, fields)))
        return nullptr;
    return &textViews_;
}

bool RecordBuffer::loadValues(GetRecordTextViewsFn giveViews, TableFields& fields) {
    const std::size_t count = fields.order().size();
    // The blocks keep their size from record to record.
    if (valueViews_.size() != count) {
        valueTexts_.resize(textsRoom(fields));
        valueStarts_.resize(count);
        valueLengths_.resize(count);
        valueViews_.resize(count);
    }
    // The driver gives a pointer for each value, so a view need not lie in valueTexts_ and must
    // not outlive the record it was made from.
    valuesValid_ =
        giveViews(buffer_.get(), &length_, &header_, valueTexts_.data(), static_cast<std::uint32_t>(valueTexts_.size()),
                  valueStarts_.data(), valueLengths_.data(), static_cast<std::uint32_t>(count)) != 0;
    for (std::size_t i = 0; valuesValid_ && i < count; ++i)
        valueViews_[i] = std::string_view(valueStarts_[i], valueLengths_[i]);
    return valuesValid_;
}

const std::vector<std::string_view>* RecordBuffer::values(GetRecordTextViewsFn giveViews,
                                                          GetMeasuredRecordTextsFn giveTexts, TableFields& fields) {
    if (!asRead_ || !buffer_)
        return nullptr;
    // When the driver has no such function or it fails, the measured texts serve instead.
    if (valuesValid_ || (giveViews && loadValues(giveViews, fields)))
        return &valueViews_;
    return texts(giveTexts, fields);
}

// The last slot is for a negative position: 4 fields make 5 strings, and -1 takes index 4. While
// the field count stays the same the resize moves nothing, so views of other fields' copies hold.
std::string& RecordBuffer::textCopy(int position, std::size_t fields) {
    textCopies_.resize(fields + 1);
    return textCopies_[position >= 0 ? static_cast<std::size_t>(position) : fields];
}

// Growing drops the old contents and ends earlier pointers; when there is no room the old block is
// kept and null returned.
char* RecordBuffer::scratch(std::size_t size) {
    if (size <= scratchSize_)
        return scratch_.get();
    HeapBlock grown = allocateBlock(size);
    if (!grown)
        return nullptr;
    scratch_ = std::move(grown);
    scratchSize_ = size;
    return scratch_.get();
}
