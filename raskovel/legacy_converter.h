// The conversion of a legacy data set (a .DD1 dictionary and a .DD2 field file sharing one base
// path) into one structure file (.N5X) per dictionary entry, under the progress meter.
#pragma once

#include "platform/win/win_types.h"
#include "raskovel/legacy_dictionary.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr const char* kConvertingTitle = "Converting";
constexpr std::uint32_t kConvertingSteps = 5;

class LegacyConverter {
public:
    // Converts the data set at basePath (the chosen file's path without its extension); the meter
    // is owned by ownerWindow. Every failure is shown in a message box; a data set that cannot be
    // read whole, or whose dictionary is out of its format, is refused before anything is written.
    // Structure files are written only inside basePath's folder.
    static void convert(const std::string& basePath, HWND ownerWindow);

    // Writes the structure file of every entry into folder (empty: the current directory): the
    // entry's header word, then its records of fields, converted.
    // Returns the number of records skipped because their entry number names no entry.
    static std::size_t writeStructureFiles(const std::vector<TableEntry>& entries, std::vector<std::uint8_t>& fields,
                                           const std::string& folder);
};
