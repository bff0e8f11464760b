// The legacy dictionary (.DD1): the entry count, one header word per entry and the entry names, each
// entry standing for one data file of the data set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TableEntry {
    std::string name;  // as the dictionary holds it, e.g. CUSTOMER.DAT or C:CUSTOMER.DAT
    std::int16_t headerWord = 0;
};

enum class DictionaryFault {
    None,
    EntryCount,  // the count is below 0 or above 16
    TooShort,  // the file ends before the names of its entries do
};

// Reads the entries of a dictionary file's bytes. The names are converted in the buffer as the
// legacy format does it (length-prefixed to zero-terminated). On a fault the entries are left empty
// and count holds the entry count read (when there was one).
DictionaryFault readDictionary(std::vector<std::uint8_t>& buffer, std::vector<TableEntry>& entries, int& count);
