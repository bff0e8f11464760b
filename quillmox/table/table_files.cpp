/*
 * Opens, closes, creates and checks a table's data and memo files in one of two modes. Outside a
 * hold, a file is reopened from the OFSTRUCT an earlier OpenFile call filled, so a file must have
 * been found or created before it is opened or held. Between hold() and release() the open methods
 * hand out the held descriptors and the close methods leave them open. A memo kept inside the data
 * file shares that file's name and, while it is open, its handle.
 */
#include "quillmox/table/table_files.h"

#include "platform/file/held_file.h"
#include "quillmox/driver/driver_library.h"
#include "quillmox/table/table_messages.h"

#include <strings.h>

#include <cerrno>
#include <cstring>

void TableFiles::nameMemoFileAsData() {
    std::strncpy(memoFileName_.data(), dataFileName_.c_str(), memoFileName_.size() - 1);
    memoFileName_.back() = '\0';
}

void TableFiles::nameMemoFile() {
    // The driver names the memo file from the data file's name (and the table's version), never from
    // a memo file's name found before, whose first byte tells nothing of the table.
    nameMemoFileAsData();
    // The buffer carries the data file's name in and the memo file's name out, which is why it is
    // refilled before the call.
    driver_.GetMemoFileName(memoFileName_.data());
    memoFileName_.back() = '\0';
    // Equal names in any case mean one file: ORDERS.DAT and orders.dat leave separateMemoFile_
    // false, and the memo methods then work through the data file or do nothing.
    separateMemoFile_ = strcasecmp(memoFileName_.data(), dataFileName_.c_str()) != 0;
}

bool TableFiles::dataFileExists() { return OpenFile(dataFileName_.c_str(), &dataFileInfo_, OF_EXIST) != HFILE_ERROR; }

bool TableFiles::openDataFile(UINT mode) {
    // The mode asked for is not applied during a hold: the descriptor has the access hold() gave
    // it.
    if (held_) {
        dataFile_ = heldData_;
        dataOpen_ = true;
        return true;
    }
    const HFILE file = OpenFile(dataFileName_.c_str(), &dataFileInfo_, OF_REOPEN | mode);
    if (file == HFILE_ERROR) {
        messages_.setLastError(static_cast<std::int16_t>(dataFileInfo_.nErrCode));
        messages_.reportDriverError(kTextReOpenDataFile, messages_.lastError());
        return false;
    }
    dataFile_ = file;
    dataOpen_ = true;
    return true;
}

bool TableFiles::closeDataFile() {
    // Only an open handle is closed: handle 0 is never ours.
    if (!dataOpen_)
        return true;
    // Only the state is cleared; the descriptor itself stays open in heldData_ until release().
    if (held_) {
        dataOpen_ = false;
        dataFile_ = 0;
        return true;
    }
    if (_lclose(dataFile_) == HFILE_ERROR) {
        messages_.reportDriverError(kTextCloseFile, kTableFailure);
        return false;
    }
    dataOpen_ = false;
    dataFile_ = 0;
    return true;
}

bool TableFiles::createDataFile() {
    const HFILE file = OpenFile(dataFileName_.c_str(), &dataFileInfo_, OF_CREATE);
    if (file == HFILE_ERROR) {
        messages_.reportDriverError(kTextCreateFile, static_cast<std::int16_t>(dataFileInfo_.nErrCode));
        return false;
    }
    dataFile_ = file;
    dataOpen_ = true;
    // The new file is closed at once; what remains is the filled reopen record that openDataFile()
    // needs.
    return closeDataFile();
}

bool TableFiles::mayWrite(const char* fileName) {
    // A local record keeps the probe from overwriting the reopen records of the table's own files.
    // OF_EXIST closes the file again, so no handle is left over.
    OFSTRUCT record;
    if (OpenFile(fileName, &record, OF_EXIST | OF_READWRITE) != HFILE_ERROR)
        return true;
    messages_.reportCannotEmpty(fileName, static_cast<std::int16_t>(record.nErrCode));
    return false;
}

// A memo kept inside the data file exists with it.
bool TableFiles::memoFileExists() {
    if (!separateMemoFile_)
        return true;
    return OpenFile(memoFileName_.data(), &memoFileInfo_, OF_EXIST) != HFILE_ERROR;
}

bool TableFiles::openMemoFile(UINT mode) {
    if (memoHeld()) {
        memoFile_ = separateMemoFile_ ? heldMemo_ : heldData_;
        return true;
    }
    // Follows whichever file is opened below, so that the error code reported comes from the call
    // that failed.
    OFSTRUCT* record = &memoFileInfo_;
    HFILE file;
    if (separateMemoFile_) {
        file = OpenFile(memoFileName_.data(), &memoFileInfo_, OF_REOPEN | mode);
    } else if (dataOpen_) {
        // The handle is borrowed from the open data file, with the access that file was opened
        // with.
        memoFile_ = dataFile_;
        return true;
    } else {
        record = &dataFileInfo_;
        file = OpenFile(dataFileName_.c_str(), &dataFileInfo_, OF_REOPEN | mode);
    }
    if (file == HFILE_ERROR) {
        messages_.reportDriverError(kTextReOpenMemoFile, static_cast<std::int16_t>(record->nErrCode));
        return false;
    }
    memoFile_ = file;
    return true;
}

bool TableFiles::closeMemoFile() {
    // Mirrors openMemoFile(): a held or borrowed handle is left open. For a memo inside the data
    // file this relies on dataOpen_ being the same as when the memo was opened, so the data file
    // must not be opened or closed in between.
    if (memoHeld() || (!separateMemoFile_ && dataOpen_))
        return true;
    if (_lclose(memoFile_) == HFILE_ERROR) {
        messages_.setLastError(kTableFailure);
        messages_.reportText(kTextCloseMemoFile);
        return false;
    }
    memoFile_ = 0;
    return true;
}

bool TableFiles::createMemoFile() {
    if (!separateMemoFile_)
        return true;
    const HFILE file = OpenFile(memoFileName_.data(), &memoFileInfo_, OF_CREATE);
    if (file == HFILE_ERROR) {
        messages_.reportDriverError(kTextCreateMemoFile, static_cast<std::int16_t>(memoFileInfo_.nErrCode));
        return false;
    }
    memoFile_ = file;
    // The header is written through memoFile_, so the new handle has to be stored there first.
    const bool written = writeMemoHeader();
    _lclose(memoFile_);
    memoFile_ = 0;
    return written;
}

bool TableFiles::emptyMemoFile() {
    if (!separateMemoFile_ || !memoFileExists())
        return true;
    if (!openMemoFile(OF_READWRITE))
        return false;
    const bool written = writeMemoHeader();
    closeMemoFile();
    return written;
}

bool TableFiles::memoFileForWriting() {
    if (!memoMissing_)
        return true;
    if (!createMemoFile())
        return false;
    // Cleared only after the file was made, so a failed attempt is repeated at the next memo
    // written.
    memoMissing_ = false;
    return true;
}

bool TableFiles::readMemoHeader() {
    if (!separateMemoFile_)
        return true;
    memoUnsound_ = false;
    if (openMemoFile(OF_READ)) {
        if (!driver_.MemoFileReadHeader(memoFile_, memoFileName_.data())) {
            memoUnsound_ = true;
            // The driver's error number is taken over before it is reset; in the other order it
            // would be lost.
            messages_.setLastError(driver_.lastError());
            driver_.resetLastError();
        }
        closeMemoFile();
    }
    if (messages_.lastError() != 0) {
        // The driver's words say what is wrong with which file, where it has them.
        if (const std::string words = messages_.driverWords(messages_.lastError()); !words.empty())
            messages_.reportDriverWords(kNameMemoFileReadHeader, words, memoFileName_.data());
        else
            messages_.reportText(kNameMemoFileReadHeader);
        return false;
    }
    return true;
}

bool TableFiles::writeMemoHeader() {
    if (!driver_.MemoFileWriteHeader(memoFile_, memoFileName_.data())) {
        messages_.setLastError(driver_.lastError());
        messages_.reportText(kNameMemoFileWriteHeader);
        driver_.resetLastError();
        return false;
    }
    memoUnsound_ = false;
    return true;
}

bool TableFiles::checkMemoFile() {
    memoUnsound_ = false;
    // A memo inside the data file, one that is missing and one that cannot be opened all count as
    // sound here; only the driver's refusal of the header gives false.
    if (!separateMemoFile_ || !memoFileExists() || !openMemoFile(OF_READ))
        return true;
    if (!driver_.MemoFileReadHeader(memoFile_, memoFileName_.data())) {
        memoUnsound_ = true;
        driver_.resetLastError();
    }
    closeMemoFile();
    return !memoUnsound_;
}

bool TableFiles::hold(bool forWriting, bool withMemos) {
    if (held_)
        return true;
    const UINT access = forWriting ? OF_READWRITE : OF_READ;
    heldData_ = holdFile(&dataFileInfo_, access);
    if (heldData_ == HFILE_ERROR) {
        // 0 stands for "not held" in release() and broke(), so the error value must not stay in
        // the member.
        heldData_ = 0;
        messages_.reportCannotHold(kTextReOpenDataFile, dataFileName_.c_str(),
                                   static_cast<std::int16_t>(dataFileInfo_.nErrCode));
        return false;
    }
    // A memo file that is not there (yet) is opened per operation, as outside a run.
    if (separateMemoFile_ && withMemos && memoFileExists()) {
        heldMemo_ = holdFile(&memoFileInfo_, access);
        if (heldMemo_ == HFILE_ERROR) {
            heldMemo_ = 0;
            // A hold covers both files or neither: the data file is given up when the memo file
            // cannot be held, and held_ stays false.
            releaseHeldFile(heldData_);
            heldData_ = 0;
            messages_.reportCannotHold(kTextReOpenMemoFile, memoFileName_.data(),
                                       static_cast<std::int16_t>(memoFileInfo_.nErrCode));
            return false;
        }
    }
    held_ = true;
    heldForWriting_ = forWriting;
    holdBroken_ = false;
    return true;
}

bool TableFiles::release() {
    if (!held_)
        return true;
    // The memo file goes first: its waiting writes are written back with the data file's, in order.
    // Of two that fail, one another program changed is named: the other failed with it.
    const char* failedName = nullptr;
    int failure = 0;
    for (HFILE* file : {&heldMemo_, &heldData_}) {
        if (*file == 0)
            continue;
        // The release comes first in the condition, so the data file is released even after the
        // memo file failed. A second failure replaces the first only when another program caused
        // it. errno is read straight after the call, before anything else can change it.
        if (!releaseHeldFile(*file) && (failedName == nullptr || anotherProgramBroke(errno))) {
            failure = errno;
            failedName = file == &heldMemo_ ? memoFileName_.data() : dataFileName_.c_str();
        }
        *file = 0;
    }
    const bool released = failedName == nullptr;
    // When broke() has already shown the message, the failure is returned without a second one.
    // holdBroken_ outlives the release and is cleared by the next successful hold().
    if (!released && !holdBroken_)
        messages_.reportHeldFailure(failedName, failure, heldFailureCaption(failure));
    holdBroken_ = holdBroken_ || !released;
    held_ = false;
    dataOpen_ = false;
    dataFile_ = 0;
    memoFile_ = 0;
    return released;
}

bool TableFiles::broke() {
    if (!held_)
        return false;
    // A known break is answered without asking the files again, which keeps the message to one
    // showing.
    if (holdBroken_)
        return true;
    // Of two broken files, one another program changed is named: the other broke with it.
    HFILE broken = 0;
    int failure = 0;
    for (HFILE file : {heldMemo_, heldData_}) {
        const int each = file != 0 ? heldFileFailure(file) : 0;
        if (each != 0 && (failure == 0 || anotherProgramBroke(each))) {
            broken = file;
            failure = each;
        }
    }
    if (failure == 0)
        return false;
    holdBroken_ = true;
    // broken is not 0 here, so a memo file that is not held, with descriptor 0, cannot match and
    // the data file is named.
    const char* name = broken == heldMemo_ ? memoFileName_.data() : dataFileName_.c_str();
    messages_.reportHeldFailure(name, failure, heldFailureCaption(failure));
    return true;
}

UINT TableFiles::heldFailureCaption(int failure) const {
    // Both conditions must hold for the read caption: a file taken away during a hold for writing
    // is still shown under the write caption.
    return failure == kHeldFileTakenAway && !heldForWriting_ ? kNameReadRecord : kNameWriteRecord;
}
