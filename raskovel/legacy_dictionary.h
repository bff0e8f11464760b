// The files of a legacy data dictionary: the table file (.DD1), with the entry count, one header word
// per entry and the entry names, each entry standing for one data file of the data set; the records
// of the field file (.DD2) and their conversion into structure-file records; and the length-prefixed
// texts both hold.
#pragma once

#include <cstddef>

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
    TooShort,    // the file ends before the names of its entries do
};

// Reads the entries of a dictionary file's bytes. The names are converted in the buffer as the
// legacy format does it (length-prefixed to zero-terminated). On a fault the entries are left empty
// and count holds the entry count read (when there was one).
DictionaryFault readDictionary(std::vector<std::uint8_t>& buffer, std::vector<TableEntry>& entries, int& count);

// The number of whole records in a field file of this length.
std::size_t fieldRecordCount(std::size_t fileLength);
// The 1-based number of the dictionary entry the record belongs to.
int recordEntryNumber(const std::uint8_t* record);
// Converts one 128-byte record in place: its three texts become zero-terminated without trailing
// blanks, and a memo field's picture becomes "4X".
void convertFieldRecord(std::uint8_t* record);

// Turns the length-prefixed text at the start of text into a zero-terminated one, in place: the
// characters move one byte towards the start and a zero follows them. A length byte of 128 or more
// gives the empty text; a length above capacity (the characters the field holds) is taken as
// capacity, so nothing outside the field is read or written.
char* pascalToCString(char* text, int capacity);
