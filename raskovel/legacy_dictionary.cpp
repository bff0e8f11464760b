#include "raskovel/legacy_dictionary.h"

#include "common/date_text.h"
#include "raskovel/legacy_formats.h"

#include <cstring>

namespace {

void convertText(std::uint8_t* record, std::size_t offset, int capacity) {
    trimTrailingBlanks(pascalToCString(reinterpret_cast<char*>(record + offset), capacity));
}

std::int16_t wordAt(const std::vector<std::uint8_t>& buffer, std::size_t offset) {
    return static_cast<std::int16_t>(buffer[offset] | (buffer[offset + 1] << 8));
}

}  // namespace

DictionaryFault readDictionary(std::vector<std::uint8_t>& buffer, std::vector<TableEntry>& entries, int& count) {
    entries.clear();
    count = 0;
    if (buffer.size() < kEntryCountOffset + 2) {
        return DictionaryFault::TooShort;
    }
    count = wordAt(buffer, kEntryCountOffset);
    if (count < 0 || count > kMaxEntries) {
        return DictionaryFault::EntryCount;
    }
    const std::size_t needed = kEntryNamesOffset + kEntryNameWidth * static_cast<std::size_t>(count);
    if (buffer.size() < needed) {
        return DictionaryFault::TooShort;
    }
    for (std::size_t k = 0; k < static_cast<std::size_t>(count); ++k) {
        char* name = reinterpret_cast<char*>(buffer.data() + kEntryNamesOffset + kEntryNameWidth * k);
        TableEntry entry;
        entry.name = pascalToCString(name, kEntryNameCapacity);
        entry.headerWord = wordAt(buffer, kHeaderWordsOffset + 2 * k);
        entries.push_back(entry);
    }
    return DictionaryFault::None;
}

std::size_t fieldRecordCount(std::size_t fileLength) { return fileLength / kFieldRecordSize; }

int recordEntryNumber(const std::uint8_t* record) { return record[kEntryNumberOffset]; }

void convertFieldRecord(std::uint8_t* record) {
    convertText(record, kFirstTextOffset, kFirstTextCapacity);
    convertText(record, kSecondTextOffset, kSecondTextCapacity);
    convertText(record, kPictureOffset, kPictureCapacity);
    if (record[kTypeCodeOffset] == static_cast<std::uint8_t>(kMemoTypeCode)) {
        std::memcpy(record + kPictureOffset, kMemoPicture, std::strlen(kMemoPicture) + 1);
    }
}

char* pascalToCString(char* text, int capacity) {
    int length = static_cast<std::int8_t>(text[0]);
    if (length < 0) {
        length = 0;
    }
    if (length > capacity) {
        length = capacity;
    }
    std::memmove(text, text + 1, static_cast<std::size_t>(length));
    text[length] = '\0';
    return text;
}
