// Records moved as stored a block at a time: the input's records as its file holds them into the
// output's file, one driver call for a block, where copying every field as stored would take a call
// for each value and each record.
#include "quillmox/table/data_table.h"

void DataTable::reportStatus(UINT id, std::int16_t status) {
    // A held file that broke has its message shown already.
    if (!files_.broke())
        messages_.reportDriverStatus(id, status);
}

bool DataTable::movesRecordsAsStoredFrom(const Side& side) const {
    const auto* table = dynamic_cast<const DataTable*>(&side);
    if (table == nullptr)
        return false;
    const DataTable& from = *table;
    if (!usable_ || !from.usable_ || driver_.instance() != from.driver_.instance() || !storesRecordsAlike_ ||
        !from.readStoredRecords_ || !appendStoredRecords_)
        return false;
    // A walk in key order is no walk of the file, a memo a reference into another file, a key file
    // one entry for each record appended.
    if (from.viewMode_ != ViewMode::Active || !memos_.empty() || !from.memos_.empty() ||
        (maintainKeys_ && !keys_.empty()))
        return false;
    return storesRecordsAlike_(&record_.header(), &from.record_.header()) == 1;
}

std::int32_t DataTable::readStoredRecords(std::uint32_t first, std::vector<char>& bytes, std::uint32_t& storedLength,
                                          std::uint32_t& copied) {
    if (!files_.openDataFile(OF_READ))
        return -1;
    std::uint32_t count = record_.recordCount();
    const std::int32_t read =
        readStoredRecords_(files_.dataFile(), &record_.header(), first, bytes.data(),
                           static_cast<std::uint32_t>(bytes.size()), &storedLength, &copied, &count);
    files_.closeDataFile();
    record_.setRecordCount(count);
    // What cannot be read is left to ReadRecord, which tells it record by record.
    if (read < 0)
        return -1;
    if (read > 0) {
        record_.setNumber(first + static_cast<std::uint32_t>(read) - 1);
        // What the buffer holds is no record of those.
        record_.changed();
    }
    return read;
}

bool DataTable::appendStoredRecords(Side& side, const char* bytes, std::uint32_t count) {
    auto* table = dynamic_cast<DataTable*>(&side);
    if (table == nullptr)
        return false;
    DataTable& from = *table;
    if (!files_.openDataFile(OF_READWRITE))
        return false;
    // Nothing is written to a table the driver must not change.
    if (!mayChangeUnder(kNameWriteRecord)) {
        files_.closeDataFile();
        return false;
    }
    std::uint32_t recordCount = record_.recordCount();
    const std::int16_t status =
        appendStoredRecords_(files_.dataFile(), &record_.header(), &from.record_.header(), bytes, count, &recordCount);
    files_.closeDataFile();
    if (status != kDriverOk) {
        reportStatus(kNameWriteRecord, status);
        return false;
    }
    record_.setRecordCount(recordCount);
    record_.setNumber(recordCount);
    return true;
}
