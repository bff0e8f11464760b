// The data file and the memo file held open for the length of a run.
#include "quillmox/table/data_table.h"

#include "platform/file/held_file.h"
#include "platform/resources/resources.h"

#include <cerrno>

bool DataTable::holdFiles(bool forWriting) {
    if (!usable_ || held_)
        return true;
    const UINT access = forWriting ? OF_READWRITE : OF_READ;
    heldData_ = holdFile(&dataFileInfo_, access);
    if (heldData_ == HFILE_ERROR) {
        heldData_ = 0;
        reportCannotHold(kTextReOpenDataFile, dataFileName_.c_str(), static_cast<std::int16_t>(dataFileInfo_.nErrCode));
        return false;
    }
    // A memo file that is not there (yet) is opened per operation, as outside a run.
    if (separateMemoFile_ && !memos_.empty() && memoFileExists()) {
        heldMemo_ = holdFile(&memoFileInfo_, access);
        if (heldMemo_ == HFILE_ERROR) {
            heldMemo_ = 0;
            releaseHeldFile(heldData_);
            heldData_ = 0;
            reportCannotHold(kTextReOpenMemoFile, memoFileName_.data(),
                             static_cast<std::int16_t>(memoFileInfo_.nErrCode));
            return false;
        }
    }
    held_ = true;
    heldForWriting_ = forWriting;
    holdBroken_ = false;
    return true;
}

bool DataTable::releaseFiles() {
    if (!held_)
        return true;
    // The memo file goes first: its waiting writes are written back with the data file's, in order.
    // Of two that fail, one another program changed is named: the other failed with it.
    const char* failedName = nullptr;
    int failure = 0;
    for (HFILE* file : {&heldMemo_, &heldData_}) {
        if (*file == 0)
            continue;
        if (!releaseHeldFile(*file) && (failedName == nullptr || errno == ESTALE)) {
            failure = errno;
            failedName = file == &heldMemo_ ? memoFileName_.data() : dataFileName_.c_str();
        }
        *file = 0;
    }
    const bool released = failedName == nullptr;
    if (!released && !holdBroken_)
        reportHeldFailure(failedName, failure, heldFailureCaption(failure));
    holdBroken_ = holdBroken_ || !released;
    held_ = false;
    dataOpen_ = false;
    dataFile_ = 0;
    memoFile_ = 0;
    return released;
}

bool DataTable::heldFileBroke() {
    if (!held_)
        return false;
    if (holdBroken_)
        return true;
    // Of two broken files, one another program changed is named: the other broke with it.
    HFILE broken = 0;
    int failure = 0;
    for (HFILE file : {heldMemo_, heldData_}) {
        const int each = file != 0 ? heldFileFailure(file) : 0;
        if (each != 0 && (failure == 0 || each == ESTALE)) {
            broken = file;
            failure = each;
        }
    }
    if (failure == 0)
        return false;
    holdBroken_ = true;
    const char* name = broken == heldMemo_ ? memoFileName_.data() : dataFileName_.c_str();
    reportHeldFailure(name, failure, heldFailureCaption(failure));
    return true;
}

UINT DataTable::heldFailureCaption(int failure) const {
    return failure == ESTALE && !heldForWriting_ ? kNameReadRecord : kNameWriteRecord;
}
