// The table engine's messages and the table's last error: a text alone, a load failure, a function
// with its error or the driver's words for it, a file that cannot be emptied or held, a held file
// that broke. Each message leaves its code in the last error.
#pragma once

#include "contract/driver_contract.h"
#include "platform/win/win_types.h"

#include <cstdint>
#include <string>

// String ids of the table engine's message texts and message captions.
constexpr UINT kTextCloseFile = 2048;
constexpr UINT kTextCloseMemoFile = 2049;
constexpr UINT kTextCreateFile = 2050;
constexpr UINT kTextCreateMemoFile = 2051;
constexpr UINT kTextDeleteFile = 2052;
constexpr UINT kTextOpenFile = 2054;
constexpr UINT kTextReOpenDataFile = 2074;
constexpr UINT kTextReOpenMemoFile = 2126;
constexpr UINT kTextNotEnoughMemory = 2081;
constexpr UINT kTextReIndexing = 7017;

constexpr const char* kTextUnableToUpdate = "Unable To Update Data";
constexpr const char* kCaptionChangedElsewhere = "Data Has Been Changed Elsewhere";
// Shown under "DeleteFile", followed by " - " and the system's reason, when a table's records cannot
// be erased because one of its files may not be written.
constexpr const char* kTextCannotEmpty = "Cannot write %s, so its records have not been deleted";
// After the failure's words (kTextCannotWriteFile or kTextDiskFull with the file's name).
constexpr const char* kTextRecordsKept = "; it keeps the records written before";
// A table's memo file that exists and is no file (a folder, a named pipe, a device).
constexpr const char* kTextMemoFileNotAFile = "The memo file %s is not a file: its memos cannot be read or written";
// A table that holds records and whose memo file is missing: the memo file's name, the table's and
// its memo fields'.
constexpr const char* kTextMemoFileMissing = "The memo file %s of %s is missing: the memos of %s are empty";
constexpr const char* kTextHeldFileChanged = "%s was deleted, replaced or cut short by another program during the run";
// A key file's name that holds another program's file (a text file, a table, no key file).
constexpr const char* kTextForeignKeyFile =
    "%s is not a key file of this table but another program's file, which the key file of the field %s would be "
    "written over; nothing has been written";
// A memo file's name that holds a file that is no memo file (another program's, or one damaged).
constexpr const char* kTextUnsoundMemoFile =
    "%s is not a memo file that holds together but another program's file or a damaged one, which the memos of "
    "this table would be written over; nothing has been written";

// The table's message styles.
constexpr UINT kTableMessageStyle = MB_SYSTEMMODAL | MB_ICONEXCLAMATION;
constexpr UINT kTableStopStyle = MB_SYSTEMMODAL | MB_ICONSTOP;
constexpr UINT kTableInformationStyle = MB_SYSTEMMODAL | MB_ICONINFORMATION;
// A text loaded for a message holds at most this many bytes, terminator included.
constexpr int kTableTextSize = 256;

// The lastError value of a failure that has no code of its own (a failed close, no room).
constexpr std::int16_t kTableFailure = -1;

class TableMessages {
public:
    // Messages that name no file name the data file.
    explicit TableMessages(const std::string& dataFileName) : dataFileName_(dataFileName) {}

    std::int16_t lastError() const { return lastError_; }
    void setLastError(std::int16_t code) { lastError_ = code; }
    // The driver's own words for its statuses (an optional export), null when it has none.
    void useDriverWords(GetStatusTextFn getStatusText) { getStatusText_ = getStatusText; }

    void reportText(UINT id);
    // The text of id (a key file's error, for one) with the file it concerns: "<text> - <file>".
    void reportTextOf(UINT id, const char* fileName);
    // A memo file that is not a file (kTextMemoFileNotAFile).
    void reportMemoFileNotAFile(const char* fileName);
    // A memo file that is missing (kTextMemoFileMissing), with the names of the memo fields.
    void reportMemoFileMissing(const std::string& memoFileName, const std::string& fileName,
                               const std::string& memoFields);
    void reportLoadFailure(const char* libraryName, std::int16_t code);
    // "<text of id> - <text of code>", under the text of id.
    void reportDriverError(UINT id, std::int16_t code);
    // A file of the table that may not be written, named with the reason for the error code.
    void reportCannotEmpty(const char* fileName, std::int16_t code);
    // A file of the table that cannot be held for the run: "<text of id> - <file>: <reason for code>".
    void reportCannotHold(UINT id, const char* fileName, std::int16_t code);
    // A held file that broke: another program changed it, or a write-back failed with error.
    void reportHeldFailure(const char* fileName, int error, UINT captionId);
    // A key file's name that holds another program's file: "<file> ... <field> ...", under the
    // text of captionId.
    void reportForeignKeyFile(const char* fileName, const char* fieldName, UINT captionId);
    // A memo file's name that holds no memo file, under the text of captionId.
    void reportUnsoundMemoFile(const char* fileName, UINT captionId);
    // The driver's words for status (0: about a call that succeeded); empty when it has none.
    std::string driverWords(std::int16_t status) const;
    // Shows "<text of id> - <file>: <words>", of the data file unless another is named.
    void reportDriverWords(UINT id, const std::string& words, const char* fileName = nullptr);
    // Status becomes the table's error, shown under the text of id in the driver's words where it has
    // them, with the text of the code otherwise.
    void reportDriverStatus(UINT id, std::int16_t status);

private:
    const std::string& dataFileName_;
    GetStatusTextFn getStatusText_ = nullptr;
    std::int16_t lastError_ = 0;
};
