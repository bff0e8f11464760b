// Construction and destruction of a table, its header and its field list.
#include "quillmox/table/data_table.h"

#include "platform/file/name_match.h"
#include "platform/path/path_name.h"

DataTable::DataTable(const char* libraryName, const char* dataFileName, bool maintainKeys)
    : driver_(libraryName, kRequiredDriverMinor, kRequiredDriverMajor), maintainKeys_(maintainKeys) {
    if (driver_.lastError() != 0) {
        messages_.reportLoadFailure(driver_.fileName(), driver_.lastError());
        driver_.resetLastError();
        return;
    }
    dataFileName_ = dataFileName ? dataFileName : "";
    if (dataFileName_.size() >= static_cast<std::size_t>(kDriverNameBufferSize)) {
        // The host cannot hold the name: refused, never cut.
        messages_.reportDriverError(kTextOpenFile, static_cast<std::int16_t>(kDosPathNotFound));
        return;
    }
    files_.nameMemoFileAsData();
    usable_ = true;
    bindOptionalExports();

    driver_.GetFileCaps(&caps_);
    driver_.resetLastError();
    messages_.setLastError(0);

    if (files_.dataFileExists())
        readHeader();
    else
        files_.createDataFile();

    if (hasMemoFields())
        setUpMemoFile();
    fields_.setCurrent(fields_.head());
    if (maintainKeys_)
        openKeyFiles();
}

DataTable::~DataTable() {
    releaseFiles();
    // The key files end their use while the driver is still loaded.
    keys_.close();
}

void DataTable::takeDriverError(UINT id) {
    // A held file that broke has its message shown already.
    if (!files_.broke())
        messages_.reportDriverStatus(id, driver_.lastError());
    driver_.resetLastError();
}

// Fields whose values lie in the memo file: memos and binary values. Leaves the cursor on the first
// such field when there is one.
bool DataTable::hasMemoFields() {
    if (!fields_.first())
        return false;
    do {
        if (fields_.field() && (fields_.type() == kFieldMemo || (fields_.type() & kFieldBinaryValue)))
            return true;
    } while (fields_.next());
    return false;
}

void DataTable::setUpMemoFile() {
    files_.nameMemoFile();
    if (!makeMemoBuffers())
        return;
    files_.setMemoMissing(!files_.memoFileExists());
    // A table with records whose memos cannot be had says so once; a new table makes its memo file
    // with its first memo.
    if (files_.memoMissing()) {
        if (record_.recordCount() > 0)
            messages_.reportMemoFileMissing(nameOf(files_.memoFileName()), nameOf(dataFileName_), memos_.fieldNames());
        return;
    }
    // A named pipe or a folder under the memo file's name would answer every memo with nothing.
    if (files_.separateMemoFile() && !isRegularFile(files_.memoFileName())) {
        messages_.reportMemoFileNotAFile(files_.memoFileName());
        return;
    }
    files_.readMemoHeader();
}

void DataTable::makeMissingMemoFile() {
    if (!hasMemoFields())
        return;
    files_.nameMemoFile();
    if (!files_.memoFileExists())
        files_.createMemoFile();
    else
        files_.checkMemoFile();
    files_.setMemoMissing(!files_.memoFileExists());
}

bool DataTable::readHeader() {
    if (messages_.lastError() != 0 || !usable_)
        return false;
    if (!files_.openDataFile(OF_READ))
        return false;
    FieldNode* read = nullptr;
    const bool done = record_.readHeader(driver_, files_.dataFile(), dataFileName_.c_str(), &read);
    files_.closeDataFile();
    if (!done) {
        TableFields::release(read);
        takeDriverError(kNameReadHeader);
        return false;
    }
    // The list read from the file replaces the one the table held, each field found by its name.
    fields_.replace(read);
    fields_.nameApart(caps_.longestName);
    record_.changed();
    if (!record_.make()) {
        messages_.setLastError(kTableFailure);
        messages_.reportText(kTextNotEnoughMemory);
        return false;
    }
    messages_.setLastError(0);
    changeAllowed_ = false;
    blankRecord();
    // A table the driver could read only in part is said so, with how much could be read.
    if (const std::string words = messages_.driverWords(0); !words.empty())
        messages_.reportDriverWords(kNameReadHeader, words);
    return true;
}

bool DataTable::writeHeader() {
    if (!usable_ || !files_.openDataFile(OF_READWRITE))
        return false;
    const bool done = record_.writeHeader(driver_, files_.dataFile(), dataFileName_.c_str(), fields_.list());
    files_.closeDataFile();
    if (!done) {
        takeDriverError(kNameWriteHeader);
        return false;
    }
    // A new table's memo file comes with it, so that other programs find one.
    makeMissingMemoFile();
    return true;
}

bool DataTable::addField(const FieldDescriptor& descriptor) {
    if (fields_.add(descriptor))
        return true;
    messages_.reportText(kTextNotEnoughMemory);
    return false;
}
