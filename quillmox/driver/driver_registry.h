// The registry of file-access drivers in section [FileAccessDLLs] of Fernwick.Ini: which driver
// library serves which kind of table, by the extension of its data files.
//
// Keys DLL1, DLL2, ... numbered without gaps; each value holds three words: type name, extension
// (with its dot) and library file name ("XBASE .DBF VMQ.DLL"). A registry is built afresh from the
// settings file whenever it is needed, so a change to the file takes effect at the next use.
#pragma once

#include <string>
#include <vector>

constexpr const char* kDriverSection = "FileAccessDLLs";
constexpr const char* kDriverKeyPrefix = "DLL";
constexpr int kDriverValueSize = 200;      // a value is read up to 199 characters
constexpr int kDefaultEntryTextSize = 10;  // each default text is read up to 9 characters
constexpr int kFilterBufferSize = 300;
constexpr char kFilterSeparator = 1;  // the caller turns each into a zero byte
constexpr const char* kUnusableSettingsText =
    "The settings in %s cannot be read or written. Until they can, only the default file type is registered.";

struct DriverEntry {
    std::string typeName;     // shown in the filter ("XBASE")
    std::string extension;    // ".DBF"
    std::string libraryFile;  // "VMQ.DLL", handed unchanged to the library loader
};

class DriverRegistry {
public:
    // Makes sure DLL1 is registered, then reads DLL1, DLL2, ... up to the first missing or empty key.
    // When the settings can be neither read nor written, the default entry alone is used, after
    // kUnusableSettingsText (once in a run of the program).
    DriverRegistry();

    // The entries, the highest-numbered key first.
    const std::vector<DriverEntry>& entries() const { return entries_; }

    // The filter text of the Open dialogs, zero-terminated in out (kFilterBufferSize bytes): for each
    // entry "TYPE Files (.EXT)", kFilterSeparator, "*.EXT", kFilterSeparator; first the entries whose
    // extension is the default driver extension, then the others, each in list order. A piece that
    // does not fit whole is left out.
    void buildFilter(char* out) const;
    // The type name and library file of the first entry whose extension is the extension of the
    // file's own name, from its last dot on (exact comparison: the caller upper-cases the name);
    // false when no entry claims it. Dots in folder names do not count.
    bool findDriverForFile(const char* fileName, std::string& typeName, std::string& libraryFile) const;

    // Reads key DLLnumber; false when it is missing or empty. Missing words are empty, words after the
    // third ignored.
    static bool readEntry(int number, DriverEntry& entry);
    // Writes key DLLnumber as "TYPE EXT LIBRARY".
    static bool writeEntry(int number, const DriverEntry& entry);
    // The entry of strings 594, 595 and 596.
    static DriverEntry defaultEntry();
    // Writes DLL1 as the default entry when it is missing or empty; false when it is missing and
    // cannot be written.
    static bool ensureDefaultEntry();

private:
    std::vector<DriverEntry> entries_;
};
