// The table engine's messages: a text alone, a load failure, a function with its error or the
// driver's words for it, a file that cannot be emptied or held, a held file that broke.
#include "quillmox/table/data_table.h"

#include "common/messages.h"
#include "platform/file/open_file.h"
#include "platform/resources/resources.h"
#include "platform/ui/window_core.h"

#include <cerrno>

namespace {
// The text of a string id; empty for an id without text (or a code that is no id).
std::string loadText(long id) {
    char text[kTableTextSize] = {};
    if (id > 0)
        LoadString(0, static_cast<UINT>(id), text, sizeof text);
    return text;
}
}  // namespace

void DataTable::reportText(UINT id) { MessageBox(0, loadText(id).c_str(), "", kTableMessageStyle); }

void DataTable::reportLoadFailure(const char* libraryName, std::int16_t code) {
    lastError_ = static_cast<std::int16_t>(static_cast<int>(kLoadFailureTextBase) + code);
    const std::string text = std::string(libraryName) + " - " + loadText(lastError_);
    MessageBox(0, text.c_str(), libraryName, kTableMessageStyle);
}

void DataTable::reportDriverError(UINT id, std::int16_t code) {
    lastError_ = code;
    const std::string caption = loadText(id);
    const std::string text = caption + " - " + loadText(code);
    MessageBox(0, text.c_str(), caption.c_str(), kTableMessageStyle);
}

void DataTable::reportCannotEmpty(const char* fileName, std::int16_t code) {
    lastError_ = code;
    const std::string text = withArgument(kTextCannotEmpty, fileName) + " - " + loadText(code);
    MessageBox(0, text.c_str(), loadText(kTextDeleteFile).c_str(), kTableMessageStyle);
}

void DataTable::reportCannotHold(UINT id, const char* fileName, std::int16_t code) {
    lastError_ = code;
    reportDriverWords(id, loadText(code), fileName);
}

void DataTable::reportHeldFailure(const char* fileName, int error, UINT captionId) {
    lastError_ = static_cast<std::int16_t>(dosErrorForErrno(error));
    std::string text;
    if (error == ESTALE)
        text = withArgument(kTextHeldFileChanged, fileName);
    else if (isDiskFull(error))
        text = withArgument(kTextDiskFull, fileName) + kTextRecordsKept;
    else
        text = withArgument(kTextCannotWriteFile, fileName) + kTextRecordsKept + " - " + loadText(lastError_);
    MessageBox(0, text.c_str(), loadText(captionId).c_str(), kTableMessageStyle);
}

void DataTable::takeDriverError(UINT id) {
    // A held file that broke has its message shown already.
    if (!heldFileBroke())
        reportDriverStatus(id, driver_->lastError());
    driver_->resetLastError();
}

std::string DataTable::driverWords(std::int16_t status) const {
    char words[kTableTextSize * 2] = {};
    if (!getStatusText_ || getStatusText_(status, words, sizeof words) == 0)
        return "";
    return words;
}

void DataTable::reportDriverWords(UINT id, const std::string& words, const char* fileName) {
    const std::string caption = loadText(id);
    const std::string text = caption + " - " + (fileName ? fileName : dataFileName_.c_str()) + ": " + words;
    MessageBox(0, text.c_str(), caption.c_str(), kTableMessageStyle);
}

void DataTable::reportDriverStatus(UINT id, std::int16_t status) {
    lastError_ = status;
    if (const std::string words = driverWords(status); !words.empty())
        reportDriverWords(id, words);
    else
        reportDriverError(id, status);
}
