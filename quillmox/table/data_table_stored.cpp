// Copy as stored: a value passes from a table to another of the same driver as its stored bytes,
// and a table made from another's structure takes that table's descriptors.
#include "quillmox/table/data_table.h"

bool DataTable::copiesStoredValuesWith(const DataTable& other) const {
    return usable_ && other.usable_ && copyStoredValue_ && driver_.instance() == other.driver_.instance();
}

bool DataTable::storesAlike(const Side& other) const {
    const auto* table = dynamic_cast<const DataTable*>(&other);
    return table != nullptr && copiesStoredValuesWith(*table);
}

bool DataTable::copyStoredValue(Side& side, bool keepsNumbers) {
    auto* table = dynamic_cast<DataTable*>(&side);
    if (table == nullptr)
        return false;
    DataTable& from = *table;
    const FieldNode* to = fields_.current();
    const FieldNode* source = from.fields_.current();
    if (!to || !source || !record_.made() || !from.record_.made() || !copiesStoredValuesWith(from))
        return false;
    const std::uint32_t type = to->descriptor->type;
    // A memo goes into a new memo of this table's file, byte for byte, in a block of its type.
    if (type == kFieldMemo || (type & kFieldBinaryValue) != 0) {
        std::string bytes;
        std::optional<std::uint32_t> blockType;
        return source->descriptor->type == type && from.getStoredBytes(bytes, blockType) &&
               putStoredBytes(bytes, blockType);
    }
    if (copyStoredValue_(from.record_.bytes(), from.record_.lengthSlot(), from.record_.headerSlot(), source->offset,
                         record_.bytes(), record_.lengthSlot(), record_.headerSlot(), to->offset,
                         keepsNumbers ? kCopyKeepsNumbers : 0) != 1)
        return false;
    record_.changed();
    storedMark_ = false;
    return true;
}

bool DataTable::writeHeaderLike(Side& side) {
    auto* table = dynamic_cast<DataTable*>(&side);
    if (table == nullptr || !writeHeaderLike_ || !table->record_.made() ||
        driver_.instance() != table->driver_.instance())
        return writeHeader();
    DataTable& source = *table;
    if (!usable_ || !files_.openDataFile(OF_READWRITE))
        return false;
    const std::int16_t status = writeHeaderLike_(files_.dataFile(), dataFileName_.c_str(), fields_.list(),
                                                 record_.lengthSlot(), record_.headerSlot(), record_.countSlot(),
                                                 source.record_.headerSlot(), source.dataFileName_.c_str());
    files_.closeDataFile();
    if (status != kDriverOk) {
        messages_.reportDriverStatus(kNameWriteHeader, status);
        return false;
    }
    makeMissingMemoFile();
    return true;
}
