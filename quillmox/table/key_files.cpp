/*
 * Empties a table's key files through the driver or on disk, and sets or compares the record
 * counts the driver keeps for them. Emptying and counting pass over an entry without an index. The
 * count functions are optional: without them nothing is told and a key file passes as complete.
 */
#include "quillmox/table/key_files.h"

#include "platform/file/open_file.h"
#include "quillmox/table/table_messages.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

// The result is keyLength bytes long whatever the text: with keyLength 5, "AB" gives A, B and
// three zeros, and "ABCDEFG" gives "ABCDE".
std::string KeyFiles::keyText(const char* value, const KeyFile& key) {
    std::string text(key.keyLength, '\0');
    std::memcpy(text.data(), value, strnlen(value, key.keyLength));
    return text;
}

bool KeyFiles::clear() {
    for (KeyFile& key : keys_)
        if (key.index && key.index->ClearKeyFile() == 0)
            return false;
    return true;
}

bool KeyFiles::cut(TableMessages& messages) {
    for (const KeyFile& key : keys_) {
        // A name that holds another program's file has no index, so that file is not cut.
        if (!key.index)
            continue;
        OFSTRUCT record;
        const HFILE file = OpenFile(key.fileName.data(), &record, OF_READWRITE);
        if (file == HFILE_ERROR) {
            messages.reportCannotEmpty(key.fileName.data(), static_cast<std::int16_t>(record.nErrCode));
            return false;
        }
        const bool cut = truncateFileTo(file, 0);
        _lclose(file);
        if (!cut) {
            messages.reportCannotEmpty(key.fileName.data(), static_cast<std::int16_t>(dosErrorForErrno(errno)));
            return false;
        }
    }
    return true;
}

// A driver call that returns 0 counts as a mismatch, as does 10 held against a count of 12.
bool KeyFiles::holdsKeysOf(const KeyFile& key, std::uint32_t count) const {
    std::uint32_t held = 0;
    return getCount_ == nullptr || !key.index || (getCount_(key.index->handle(), &held) != 0 && held == count);
}

void KeyFiles::tellRecordCount(std::uint32_t count) {
    if (setCount_ == nullptr)
        return;
    // One that cannot take it is behind its table, and is made again when the table is next opened.
    for (const KeyFile& key : keys_)
        if (key.index)
            setCount_(key.index->handle(), count);
}

const KeyFile* KeyFiles::foreign() const {
    const auto found = std::find_if(keys_.begin(), keys_.end(), [](const KeyFile& key) { return key.foreign; });
    return found != keys_.end() ? &*found : nullptr;
}
