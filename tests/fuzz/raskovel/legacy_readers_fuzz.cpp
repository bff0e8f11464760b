// Feeds outside bytes to the readers of legacy data sets: the first two bytes give the dictionary's
// length, the dictionary follows, the rest is the field file. Every entry name is turned into its
// structure file's name and place, and every field record is converted as the conversion does.
#include "raskovel/legacy_dictionary.h"
#include "raskovel/legacy_formats.h"
#include "raskovel/structure_file_name.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::size_t dictionaryLength = std::min(std::size_t{data[0]} | std::size_t{data[1]} << 8, size - 2);
    std::vector<std::uint8_t> dictionary(data + 2, data + 2 + dictionaryLength);
    std::vector<std::uint8_t> fields(data + 2 + dictionaryLength, data + size);

    std::vector<TableEntry> entries;
    int count = 0;
    if (readDictionary(dictionary, entries, count) == DictionaryFault::None) {
        for (const TableEntry& entry : entries) {
            std::string relative;
            folderRelativeName(structureFileName(entry.name.c_str()), relative);
        }
    }
    for (std::size_t i = 0; i < fieldRecordCount(fields.size()); ++i) {
        std::uint8_t* record = fields.data() + i * kFieldRecordSize;
        recordEntryNumber(record);
        convertFieldRecord(record);
    }
    return 0;
}
