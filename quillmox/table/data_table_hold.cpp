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
    holdBroken_ = false;
    return true;
}

bool DataTable::releaseFiles() {
    if (!held_)
        return true;
    // The memo file goes first: its waiting writes are written back with the data file's, in order.
    bool released = true;
    for (HFILE* file : {&heldMemo_, &heldData_}) {
        if (*file == 0)
            continue;
        const char* name = file == &heldMemo_ ? memoFileName_.data() : dataFileName_.c_str();
        if (!releaseHeldFile(*file)) {
            if (!holdBroken_)
                reportHeldFailure(name, errno, kNameWriteRecord);
            holdBroken_ = true;
            released = false;
        }
        *file = 0;
    }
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
    for (HFILE file : {heldMemo_, heldData_}) {
        const int failure = file != 0 ? heldFileFailure(file) : 0;
        if (failure == 0)
            continue;
        holdBroken_ = true;
        const char* name = file == heldMemo_ ? memoFileName_.data() : dataFileName_.c_str();
        reportHeldFailure(name, failure, failure == ESTALE ? kNameReadRecord : kNameWriteRecord);
        return true;
    }
    return false;
}
