// The legacy converter's own messages (beyond the system-error texts of the string table). Each
// takes one text where it says %s and is shown without owner under the family caption, with the
// exclamation icon.
#pragma once

#include "common/messages.h"
#include "platform/win/win_types.h"

#include <string>

constexpr const char* kTextCannotRead = "Cannot read %s.";
constexpr const char* kTextCannotWrite = "Cannot write %s; the structure file is incomplete.";
constexpr const char* kTextNameTooLong = "The file name is too long: %s";
constexpr const char* kTextFileTooLong = "%s is not a legacy file: it holds 65,536 bytes or more.";
constexpr const char* kTextBadEntryCount = "%s is not a legacy dictionary: its entry count is not between 0 and 16.";
constexpr const char* kTextDictionaryTooShort =
    "%s is not a legacy dictionary: it ends before the names of its entries.";
constexpr const char* kTextEntryOutsideFolder =
    "The entry %s names a file outside the data set's folder; its structure file is not written.";
constexpr const char* kTextEntryIsLink =
    "The entry %s names a link in place of its structure file; its structure file is not written.";
constexpr const char* kTextEntrySharesFile =
    "The entry %s has the same structure file as an earlier entry; its structure file is not written.";
constexpr const char* kTextRecordsSkipped = "%s field records name no entry of the dictionary and were skipped.";
constexpr const char* kTextRecordSkipped = "1 field record names no entry of the dictionary and was skipped.";

constexpr UINT kConverterMessageStyle = MB_ICONEXCLAMATION | MB_OK;

// Shows the format with its %s replaced by argument.
inline void showConverterMessage(const char* format, const std::string& argument) {
    messageBox(0, withArgument(format, argument).c_str(), kConverterMessageStyle);
}
