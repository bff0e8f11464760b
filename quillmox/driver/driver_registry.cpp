/*
 * Turns the numbered driver keys of the settings file into a list in memory and answers questions
 * about file types from it. The constructor first secures the default entry, then reads the keys
 * in order into entries_. Building the filter and finding a driver use that list alone and never
 * go back to the file. The static methods work the other way: they touch the settings or string
 * resources and no object, so a key written later does not show in a registry already built.
 */
#include "quillmox/driver/driver_registry.h"

#include "common/messages.h"
#include "common/settings_file.h"
#include "platform/path/path_name.h"
#include "platform/profile/profile.h"
#include "platform/resources/resources.h"
#include "platform/text/ascii_text.h"
#include "resources/quillmox/quillmox_string_ids.h"

#include <cstring>
#include <string_view>

namespace {

std::string keyName(int number) { return kDriverKeyPrefix + std::to_string(number); }

std::string defaultText(UINT id) {
    char text[kDefaultEntryTextSize];
    LoadString(programInstance, id, text, sizeof text);
    return text;
}

// Says once in a run of the program which settings folder or file could not be used.
void reportUnusableSettings() {
    static bool reported = false;
    if (reported)
        return;
    // Set before the box opens, so a registry built while it is showing does not open a second
    // one.
    reported = true;
    std::string where = unusableProfilePath(kSettingsFileName);
    // Falls back to the settings folder, so the message has a place to name.
    if (where.empty())
        where = settingsDirectory();
    messageBox(0, withArgument(kUnusableSettingsText, where).c_str(), MB_ICONEXCLAMATION);
}

}  // namespace

DriverRegistry::DriverRegistry() {
    // Must come before the loop, which would otherwise stop at once when DLL1 is missing.
    const bool registered = ensureDefaultEntry();
    DriverEntry entry;
    // Inserting at the front puts later keys first: DLL1, DLL2, DLL3 become 3, 2, 1. With DLL1,
    // DLL2 and DLL4, reading stops at the gap and DLL4 is not seen.
    for (int number = 1; readEntry(number, entry); ++number)
        entries_.insert(entries_.begin(), entry);
    // Settings that can be neither read nor written still leave the default driver its tables.
    if (!registered && entries_.empty()) {
        entries_.push_back(defaultEntry());
        reportUnusableSettings();
    }
}

bool DriverRegistry::readEntry(int number, DriverEntry& entry) {
    char value[kDriverValueSize];
    // The result is the length read, so a missing key, which yields the empty default, and an
    // empty one both give 0; entry is then unchanged.
    if (GetPrivateProfileString(kDriverSection, keyName(number).c_str(), "", value, sizeof value, kSettingsFileName) ==
        0) {
        return false;
    }
    std::size_t position = 0;
    entry.typeName = nextWord(value, position);
    entry.extension = nextWord(value, position);
    entry.libraryFile = nextWord(value, position);
    return true;
}

bool DriverRegistry::writeEntry(int number, const DriverEntry& entry) {
    // Spaces separate the words, so a type name containing one would be split when read back.
    std::string value = entry.typeName + " " + entry.extension + " " + entry.libraryFile;
    return WritePrivateProfileString(kDriverSection, keyName(number).c_str(), value.c_str(), kSettingsFileName);
}

DriverEntry DriverRegistry::defaultEntry() {
    DriverEntry entry;
    entry.typeName = defaultText(kTextDefaultTypeName);
    entry.extension = defaultText(kTextDefaultExtension);
    entry.libraryFile = defaultText(kTextDefaultLibrary);
    return entry;
}

bool DriverRegistry::ensureDefaultEntry() {
    DriverEntry entry;
    // The write happens only when the read fails, so an existing DLL1 is kept.
    return readEntry(1, entry) || writeEntry(1, defaultEntry());
}

void DriverRegistry::buildFilter(char* out) const {
    const std::string defaultExtension = defaultDriverExtension();
    std::string filter;
    auto addPiece = [&filter](const DriverEntry& entry) {
        std::string piece = entry.typeName + " Files (" + entry.extension + ")" + kFilterSeparator + "*" +
                            entry.extension + kFilterSeparator;
        // Strictly less leaves room for the terminator. An XBASE .DBF piece takes 25 bytes: eleven
        // make 275, and a twelfth would reach 300 and is left out, though a shorter later piece
        // may still fit.
        if (filter.size() + piece.size() < static_cast<std::size_t>(kFilterBufferSize))
            filter += piece;
    };
    for (const DriverEntry& entry : entries_)
        if (entry.extension == defaultExtension)
            addPiece(entry);
    for (const DriverEntry& entry : entries_)
        if (entry.extension != defaultExtension)
            addPiece(entry);
    std::memcpy(out, filter.c_str(), filter.size() + 1);
}

bool DriverRegistry::findDriverForFile(const char* fileName, std::string& typeName, std::string& libraryFile) const {
    const std::string_view name(fileName);
    const std::string extension = extensionOf(name);
    // The first match wins, so for two entries with one extension the higher-numbered key is
    // chosen. The outputs are unchanged when nothing matches.
    for (const DriverEntry& entry : entries_) {
        // An entry without an extension claims no file, only the empty name.
        const bool claims = entry.extension.empty() ? name.empty() : entry.extension == extension;
        if (claims) {
            typeName = entry.typeName;
            libraryFile = entry.libraryFile;
            return true;
        }
    }
    return false;
}
