#include "quillmox/table/key_files.h"

#include "platform/file/open_file.h"
#include "quillmox/table/table_messages.h"

#include <cerrno>
#include <cstring>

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
