// The table as one side of a run: its field name as the run takes it, its code page, its lock.
#include "quillmox/table/data_table.h"

#include <vector>

std::string DataTable::fieldName() const {
    std::vector<char> name(std::size_t{caps_.longestName} + 1, '\0');
    return fields_.name(name.data(), name.size()) ? std::string(name.data()) : std::string();
}

std::vector<std::string> DataTable::fileNames() const {
    std::vector<std::string> names{dataFileName_};
    if (files_.separateMemoFile())
        names.emplace_back(files_.memoFileName());
    for (const KeyFile& key : keys_.files())
        names.emplace_back(key.fileName.data());
    // A production index the driver keeps is named by the driver, which tells no name of it yet.
    return names;
}

std::int32_t DataTable::codePage() {
    const std::int32_t codePage = tableCodePage();
    return codePage != 0 ? codePage : kCodePageWindowsAnsi;
}

bool DataTable::lockForWriting() {
    if (!lockOutput(lock_, dataFileName_) ||
        (files_.separateMemoFile() && !lockOutput(memoLock_, files_.memoFileName()))) {
        releaseLocks();
        return false;
    }
    // What stands under the memo file's name is looked at again once it is locked.
    if (!files_.checkMemoFile()) {
        releaseLocks();
        messages_.reportUnsoundMemoFile(files_.memoFileName(), kNameWriteRecord);
        return false;
    }
    keyLocks_ = std::vector<WriteLock>(keys_.files().size());
    for (std::size_t i = 0; i < keyLocks_.size(); ++i) {
        if (!lockOutput(keyLocks_[i], keys_.files()[i].fileName.data())) {
            releaseLocks();
            return false;
        }
    }
    return true;
}

void DataTable::releaseLocks() {
    lock_.release();
    memoLock_.release();
    keyLocks_.clear();
}

bool DataTable::holdFiles(bool forWriting) {
    if (!usable_ || !files_.hold(forWriting, !memos_.empty()))
        return !usable_;
    // The files held are those locked: another program that put a file in a name's place between the
    // lock and the hold has its file left alone.
    const bool lockedData = !lock_.locked() || lock_.holds(files_.heldData());
    const bool lockedMemo = files_.heldMemo() == 0 || !memoLock_.locked() || memoLock_.holds(files_.heldMemo());
    if (!forWriting || (lockedData && lockedMemo))
        return true;
    files_.release();
    tellOutputInUse(lockedData ? files_.memoFileName() : dataFileName_);
    return false;
}

bool DataTable::prepareForRecords(bool replacing) {
    if (!replacing || eraseAllRecords())
        return true;
    releaseLocks();
    return false;
}

bool DataTable::release() {
    const bool released = releaseFiles();
    releaseLocks();
    return released;
}
