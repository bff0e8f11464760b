// The open-per-operation conventions of the data file and the memo file; while the files are held
// for a run (data_table_hold.cpp), the held descriptors stand in for every open and close.
#include "quillmox/table/data_table.h"

bool DataTable::dataFileExists() { return OpenFile(dataFileName_.c_str(), &dataFileInfo_, OF_EXIST) != HFILE_ERROR; }

bool DataTable::openDataFile(UINT mode) {
    if (held_) {
        dataFile_ = heldData_;
        dataOpen_ = true;
        return true;
    }
    const HFILE file = OpenFile(dataFileName_.c_str(), &dataFileInfo_, OF_REOPEN | mode);
    if (file == HFILE_ERROR) {
        lastError_ = static_cast<std::int16_t>(dataFileInfo_.nErrCode);
        reportDriverError(kTextReOpenDataFile, lastError_);
        return false;
    }
    dataFile_ = file;
    dataOpen_ = true;
    return true;
}

bool DataTable::closeDataFile() {
    // Only an open handle is closed: handle 0 is never ours.
    if (!dataOpen_)
        return true;
    if (held_) {
        dataOpen_ = false;
        dataFile_ = 0;
        return true;
    }
    if (_lclose(dataFile_) == HFILE_ERROR) {
        reportDriverError(kTextCloseFile, kTableFailure);
        return false;
    }
    dataOpen_ = false;
    dataFile_ = 0;
    return true;
}

bool DataTable::createDataFile() {
    const HFILE file = OpenFile(dataFileName_.c_str(), &dataFileInfo_, OF_CREATE);
    if (file == HFILE_ERROR) {
        reportDriverError(kTextCreateFile, static_cast<std::int16_t>(dataFileInfo_.nErrCode));
        return false;
    }
    dataFile_ = file;
    dataOpen_ = true;
    return closeDataFile();
}

bool DataTable::mayWrite(const char* fileName) {
    OFSTRUCT record;
    if (OpenFile(fileName, &record, OF_EXIST | OF_READWRITE) != HFILE_ERROR)
        return true;
    reportCannotEmpty(fileName, static_cast<std::int16_t>(record.nErrCode));
    return false;
}

// A memo kept inside the data file exists with it.
bool DataTable::memoFileExists() {
    if (!separateMemoFile_)
        return true;
    return OpenFile(memoFileName_.data(), &memoFileInfo_, OF_EXIST) != HFILE_ERROR;
}

bool DataTable::openMemoFile(UINT mode) {
    if (memoHeld()) {
        memoFile_ = separateMemoFile_ ? heldMemo_ : heldData_;
        return true;
    }
    OFSTRUCT* record = &memoFileInfo_;
    HFILE file;
    if (separateMemoFile_) {
        file = OpenFile(memoFileName_.data(), &memoFileInfo_, OF_REOPEN | mode);
    } else if (dataOpen_) {
        memoFile_ = dataFile_;
        return true;
    } else {
        record = &dataFileInfo_;
        file = OpenFile(dataFileName_.c_str(), &dataFileInfo_, OF_REOPEN | mode);
    }
    if (file == HFILE_ERROR) {
        reportDriverError(kTextReOpenMemoFile, static_cast<std::int16_t>(record->nErrCode));
        return false;
    }
    memoFile_ = file;
    return true;
}

bool DataTable::closeMemoFile() {
    if (memoHeld() || (!separateMemoFile_ && dataOpen_))
        return true;
    if (_lclose(memoFile_) == HFILE_ERROR) {
        lastError_ = kTableFailure;
        reportText(kTextCloseMemoFile);
        return false;
    }
    memoFile_ = 0;
    return true;
}

bool DataTable::createMemoFile() {
    if (!separateMemoFile_)
        return true;
    const HFILE file = OpenFile(memoFileName_.data(), &memoFileInfo_, OF_CREATE);
    if (file == HFILE_ERROR) {
        reportDriverError(kTextCreateMemoFile, static_cast<std::int16_t>(memoFileInfo_.nErrCode));
        return false;
    }
    memoFile_ = file;
    const bool written = writeMemoHeader();
    _lclose(memoFile_);
    memoFile_ = 0;
    return written;
}

bool DataTable::emptyMemoFile() {
    if (!separateMemoFile_ || !memoFileExists())
        return true;
    if (!openMemoFile(OF_READWRITE))
        return false;
    const bool written = writeMemoHeader();
    closeMemoFile();
    return written;
}

bool DataTable::memoFileForWriting() {
    if (!memoMissing_)
        return true;
    if (!createMemoFile())
        return false;
    memoMissing_ = false;
    return true;
}

bool DataTable::readMemoHeader() {
    if (!separateMemoFile_)
        return true;
    if (openMemoFile(OF_READ)) {
        if (!driver_->MemoFileReadHeader(memoFile_, memoFileName_.data())) {
            lastError_ = driver_->lastError();
            driver_->resetLastError();
        }
        closeMemoFile();
    }
    if (lastError_ != 0) {
        // The driver's words say what is wrong with which file, where it has them.
        if (const std::string words = driverWords(lastError_); !words.empty())
            reportDriverWords(kNameMemoFileReadHeader, words, memoFileName_.data());
        else
            reportText(kNameMemoFileReadHeader);
        return false;
    }
    return true;
}

bool DataTable::writeMemoHeader() {
    if (!driver_->MemoFileWriteHeader(memoFile_, memoFileName_.data())) {
        lastError_ = driver_->lastError();
        reportText(kNameMemoFileWriteHeader);
        driver_->resetLastError();
        return false;
    }
    return true;
}
