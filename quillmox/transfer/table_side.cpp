/*
 * Carries out the steps of a table side that need more than one call to its DataTable. Calls that
 * involve another side first check with dynamic_cast whether it is a table too; if not, stored
 * values and records are refused with false and the header is written the plain way.
 * prepareForRecords takes the write lock before it erases anything, and release gives the lock up
 * last.
 */
#include "quillmox/transfer/table_side.h"

#include "quillmox/ascii/ascii_options.h"

#include <vector>

TableSide::TableSide(const char* libraryName, const char* fileName, bool maintainKeys)
    : libraryName_(libraryName),
      fileName_(fileName),
      maintainKeys_(maintainKeys),
      table_(std::make_unique<DataTable>(libraryName, fileName, maintainKeys)) {}

std::string TableSide::fieldName() {
    // A longest name of 10 gets 11 chars, the extra one for the closing zero.
    std::vector<char> name(std::size_t{table_->maxFieldNameLength()} + 1, '\0');
    return table_->fieldName(name.data()) ? std::string(name.data()) : std::string();
}

bool TableSide::storesAlike(const Side& other) const {
    const auto* table = dynamic_cast<const TableSide*>(&other);
    return table != nullptr && table_->copiesStoredValuesWith(*table->table_);
}

bool TableSide::copyStoredValue(Side& from, bool keepsNumbers) {
    auto* table = dynamic_cast<TableSide*>(&from);
    return table != nullptr && table_->copyStoredValue(*table->table_, keepsNumbers);
}

bool TableSide::movesRecordsAsStoredFrom(const Side& input) const {
    const auto* table = dynamic_cast<const TableSide*>(&input);
    return table != nullptr && table_->movesRecordsAsStoredFrom(*table->table_);
}

bool TableSide::appendStoredRecords(Side& from, const char* bytes, std::uint32_t count) {
    auto* table = dynamic_cast<TableSide*>(&from);
    return table != nullptr && table_->appendStoredRecords(*table->table_, bytes, count);
}

bool TableSide::writeHeaderLike(Side& source) {
    auto* table = dynamic_cast<TableSide*>(&source);
    return table != nullptr ? table_->writeHeaderLike(*table->table_) : table_->writeHeader();
}

void TableSide::reopen() {
    // The table in use lets go of its files before the new one opens them.
    table_.reset();
    table_ = std::make_unique<DataTable>(libraryName_.c_str(), fileName_.c_str(), maintainKeys_);
}

std::int32_t TableSide::codePage() {
    const std::int32_t codePage = table_->tableCodePage();
    // A table that reports 0 exchanges its values in Windows ANSI.
    return codePage != 0 ? codePage : kCodePageWindowsAnsi;
}

bool TableSide::prepareForRecords(bool replacing) {
    // Nothing is written into a table that another program is writing.
    if (!lockOutput(lock_, fileName_))
        return false;
    if (!replacing || table_->eraseAllRecords())
        return true;
    // A failed erase gives the lock back here, so a false answer leaves no lock held.
    lock_.release();
    return false;
}

bool TableSide::release() {
    // The files go first, while the lock still keeps other writers out; the lock is released even
    // when this fails.
    const bool released = table_->releaseFiles();
    lock_.release();
    return released;
}
