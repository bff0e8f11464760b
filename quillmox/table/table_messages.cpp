/*
 * Shows the table engine's failures in message boxes and keeps the last error code beside them.
 * Texts come from the string table, from fixed formats or from the driver; reportDriverStatus
 * prefers the driver's words and falls back to the string table when driverWords returns nothing.
 * The functions given an error code or status store it, converted where needed, in lastError_
 * before they show the box. reportText, reportTextOf, reportMemoFileMissing and reportDriverWords
 * leave lastError_ as it was, so a caller that wants a code there sets it itself.
 */
#include "quillmox/table/table_messages.h"

#include "quillmox/driver/driver_library.h"

#include "common/messages.h"
#include "platform/file/held_file.h"
#include "platform/file/open_file.h"
#include "platform/resources/resources.h"
#include "platform/ui/window_core.h"

#include <cerrno>
#include <cstdio>

namespace {
// The text of a string id; empty for an id without text (or a code that is no id).
std::string loadText(long id) {
    char text[kTableTextSize] = {};
    // Error codes come through here as well as string ids, and kTableFailure is -1: cast to UINT
    // it would ask for a huge id, so nothing at or below 0 is loaded and the zeroed buffer gives
    // the empty text.
    if (id > 0)
        LoadString(0, static_cast<UINT>(id), text, sizeof text);
    return text;
}
}  // namespace

void TableMessages::reportText(UINT id) { MessageBox(0, loadText(id).c_str(), "", kTableMessageStyle); }

void TableMessages::reportTextOf(UINT id, const char* fileName) {
    MessageBox(0, (loadText(id) + " - " + fileName).c_str(), "", kTableMessageStyle);
}

void TableMessages::reportMemoFileNotAFile(const char* fileName) {
    lastError_ = kTableFailure;
    MessageBox(0, withArgument(kTextMemoFileNotAFile, fileName).c_str(), "", kTableMessageStyle);
}

void TableMessages::reportMemoFileMissing(const std::string& memoFileName, const std::string& fileName,
                                          const std::string& memoFields) {
    // Room for 1024 bytes; snprintf cuts a longer text, such as one with many memo fields, and
    // still terminates it.
    char text[kTableTextSize * 4];
    std::snprintf(text, sizeof text, kTextMemoFileMissing, memoFileName.c_str(), fileName.c_str(), memoFields.c_str());
    MessageBox(0, text, "", kTableMessageStyle);
}

void TableMessages::reportLoadFailure(const char* libraryName, std::int16_t code) {
    // The code is an offset from kLoadFailureTextBase, and the sum serves twice: as the last error
    // and as the id of the text shown.
    lastError_ = static_cast<std::int16_t>(static_cast<int>(kLoadFailureTextBase) + code);
    const std::string text = std::string(libraryName) + " - " + loadText(lastError_);
    MessageBox(0, text.c_str(), libraryName, kTableMessageStyle);
}

void TableMessages::reportDriverError(UINT id, std::int16_t code) {
    lastError_ = code;
    const std::string caption = loadText(id);
    // The code itself is the string id of its reason; a code without text, such as -1, leaves just
    // the caption and " - ".
    const std::string text = caption + " - " + loadText(code);
    MessageBox(0, text.c_str(), caption.c_str(), kTableMessageStyle);
}

void TableMessages::reportCannotEmpty(const char* fileName, std::int16_t code) {
    lastError_ = code;
    const std::string text = withArgument(kTextCannotEmpty, fileName) + " - " + loadText(code);
    MessageBox(0, text.c_str(), loadText(kTextDeleteFile).c_str(), kTableMessageStyle);
}

void TableMessages::reportCannotHold(UINT id, const char* fileName, std::int16_t code) {
    lastError_ = code;
    // Borrows the layout of the driver's messages, with the string table's text for the code in
    // place of the driver's words.
    reportDriverWords(id, loadText(code), fileName);
}

void TableMessages::reportHeldFailure(const char* fileName, int error, UINT captionId) {
    lastError_ = static_cast<std::int16_t>(dosErrorForErrno(error));
    std::string text;
    // The two changes made by another program get a text of their own; only failed writes add that
    // earlier records are kept, and only the last case adds the system's reason.
    if (error == kHeldFileTakenAway)
        text = withArgument(kTextHeldFileChanged, fileName);
    else if (error == kHeldFileChangedByAnother)
        text = withArgument(kTextChangedByAnotherProgram, fileName);
    else if (isDiskFull(error))
        text = withArgument(kTextDiskFull, fileName) + kTextRecordsKept;
    else
        text = withArgument(kTextCannotWriteFile, fileName) + kTextRecordsKept + " - " + loadText(lastError_);
    MessageBox(0, text.c_str(), loadText(captionId).c_str(), kTableMessageStyle);
}

void TableMessages::reportForeignKeyFile(const char* fileName, const char* fieldName, UINT captionId) {
    lastError_ = static_cast<std::int16_t>(kDosAccessDenied);
    // The inner call puts in the file name, the outer one the field name, in the order of the
    // format's two %s.
    const std::string text = withArgument(withArgument(kTextForeignKeyFile, fileName).c_str(), fieldName);
    MessageBox(0, text.c_str(), loadText(captionId).c_str(), kTableMessageStyle);
}

void TableMessages::reportUnsoundMemoFile(const char* fileName, UINT captionId) {
    lastError_ = static_cast<std::int16_t>(kDosAccessDenied);
    MessageBox(0, withArgument(kTextUnsoundMemoFile, fileName).c_str(), loadText(captionId).c_str(),
               kTableMessageStyle);
}

std::string TableMessages::driverWords(std::int16_t status) const {
    char words[kTableTextSize * 2] = {};
    // No export and a returned length of 0 both count as having no words, which sends
    // reportDriverStatus to its fallback.
    if (!getStatusText_ || getStatusText_(status, words, sizeof words) == 0)
        return "";
    return words;
}

void TableMessages::reportDriverWords(UINT id, const std::string& words, const char* fileName) {
    const std::string caption = loadText(id);
    const std::string text = caption + " - " + (fileName ? fileName : dataFileName_.c_str()) + ": " + words;
    MessageBox(0, text.c_str(), caption.c_str(), kTableMessageStyle);
}

void TableMessages::reportDriverStatus(UINT id, std::int16_t status) {
    // Needed here because reportDriverWords stores no code; only the fallback would set it again.
    lastError_ = status;
    if (const std::string words = driverWords(status); !words.empty())
        reportDriverWords(id, words);
    else
        reportDriverError(id, status);
}
