// The table as one side of a run: its field name as the run takes it, its code page, its lock.
#include "quillmox/table/data_table.h"

#include <vector>

std::string DataTable::fieldName() const {
    std::vector<char> name(std::size_t{caps_.longestName} + 1, '\0');
    return fields_.name(name.data(), name.size()) ? std::string(name.data()) : std::string();
}

std::int32_t DataTable::codePage() {
    const std::int32_t codePage = tableCodePage();
    return codePage != 0 ? codePage : kCodePageWindowsAnsi;
}

bool DataTable::lockForWriting() { return lockOutput(lock_, dataFileName_); }

bool DataTable::prepareForRecords(bool replacing) {
    if (!replacing || eraseAllRecords())
        return true;
    lock_.release();
    return false;
}

bool DataTable::release() {
    const bool released = releaseFiles();
    lock_.release();
    return released;
}
