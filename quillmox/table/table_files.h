// A table's data file and memo file: their names and the reopen records OpenFile filled when each was
// first found or made, the open-per-operation conventions, their headers' driver calls for the memo
// file, and the descriptors held for a run.
//
// Outside a run each operation reopens a file from its reopen record and closes it again; while the
// files are held (hold) the held descriptors stand in for every open and close.
#pragma once

#include "contract/driver_contract.h"
#include "platform/file/open_file.h"

#include <array>
#include <string>

class DriverLibrary;
class TableMessages;

class TableFiles {
public:
    TableFiles(DriverLibrary& driver, TableMessages& messages, const std::string& dataFileName)
        : driver_(driver), messages_(messages), dataFileName_(dataFileName) {}

    const std::string& dataFileName() const { return dataFileName_; }
    const char* memoFileName() const { return memoFileName_.data(); }
    // The memo file's name, as the driver gives it, and whether it is a file of its own; before
    // that the memo file's name is the data file's.
    void nameMemoFile();
    void nameMemoFileAsData();
    bool separateMemoFile() const { return separateMemoFile_; }
    // The table's memo file was not there when it was opened: it is made only when a memo is written,
    // never for reading, and memos are read as empty meanwhile.
    bool memoMissing() const { return memoMissing_; }
    void setMemoMissing(bool missing) { memoMissing_ = missing; }

    HFILE dataFile() const { return dataFile_; }
    HFILE memoFile() const { return memoFile_; }
    bool dataOpen() const { return dataOpen_; }

    bool dataFileExists();
    bool openDataFile(UINT mode);
    bool closeDataFile();
    bool createDataFile();
    // True when the file may be opened for writing; else false after the message naming it.
    bool mayWrite(const char* fileName);
    bool memoFileExists();
    bool openMemoFile(UINT mode);
    bool closeMemoFile();
    bool createMemoFile();
    // Gives the memo file a new header in place and cuts off its texts; true when there is none.
    bool emptyMemoFile();
    // Before something is written into the memo file: makes it when it is not there yet; false when
    // it cannot be made.
    bool memoFileForWriting();
    bool readMemoHeader();
    bool writeMemoHeader();
    // Asks the driver whether the memo file there holds together (one of 0 bytes or none does),
    // without a message; what it found stays until a header is written.
    bool checkMemoFile();
    // The memo file under the table's memo name does not hold together as one: another program's
    // file, or one damaged, which writing the table's memos would write over.
    bool memoUnsound() const { return memoUnsound_; }

    // Holds the data file, and the memo file when the table has memos and it is there, open for a
    // run (held_file.h), for reading only or for writing too. False, after the reopen message, when a
    // file cannot be opened.
    bool hold(bool forWriting, bool withMemos);
    // Writes back what waits and closes the held files; false, after a message naming the file,
    // when that fails. Nothing to do when the files are not held.
    bool release();
    bool held() const { return held_; }
    // The descriptors held for writing, 0 for none (a memo file not held).
    HFILE heldData() const { return heldData_; }
    HFILE heldMemo() const { return heldMemo_; }
    // Whether a held file broke (a write-back failed, or another program deleted, replaced or cut
    // it short); its message has been shown once.
    bool broken() const { return holdBroken_; }
    // Shows the message of a held file that broke, once; true when one has broken.
    bool broke();

private:
    // Whether the memo file's descriptor is held (a memo file missing when the hold began is not).
    bool memoHeld() const { return held_ && (!separateMemoFile_ || heldMemo_ != 0); }
    // What a held file's message is shown under: ReadRecord for an input another program changed,
    // WriteRecord otherwise.
    UINT heldFailureCaption(int failure) const;

    DriverLibrary& driver_;
    TableMessages& messages_;
    const std::string& dataFileName_;
    std::array<char, kDriverNameBufferSize> memoFileName_{};
    bool separateMemoFile_ = false;
    bool memoMissing_ = false;
    bool memoUnsound_ = false;
    OFSTRUCT dataFileInfo_{};
    OFSTRUCT memoFileInfo_{};
    bool dataOpen_ = false;
    HFILE dataFile_ = 0;
    HFILE memoFile_ = 0;
    // The descriptors held for a run, 0 when the memo lives in the data file.
    bool held_ = false;
    bool heldForWriting_ = false;
    bool holdBroken_ = false;
    HFILE heldData_ = 0;
    HFILE heldMemo_ = 0;
};
