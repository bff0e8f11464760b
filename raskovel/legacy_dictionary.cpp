#include "raskovel/legacy_dictionary.h"

#include "raskovel/legacy_formats.h"
#include "raskovel/legacy_text.h"

namespace {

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
    for (int k = 0; k < count; ++k) {
        char* name = reinterpret_cast<char*>(buffer.data() + kEntryNamesOffset + kEntryNameWidth * k);
        TableEntry entry;
        entry.name = pascalToCString(name, kEntryNameCapacity);
        entry.headerWord = wordAt(buffer, kHeaderWordsOffset + 2 * static_cast<std::size_t>(k));
        entries.push_back(entry);
    }
    return DictionaryFault::None;
}
