/*
 * Checks how the list of drivers is read from numbered DLL values in the settings file, and how
 * the Open dialog's filter and the lookup by file extension are made from it. Each test has a
 * fresh settings folder, writes its values with the profile calls and only then builds a
 * DriverRegistry. The default extension is different: buildFilter picks up a change to it on a
 * registry that already exists. Higher key numbers come first in the list, which decides both the
 * filter's order and which driver wins when two share an extension. Settings that cannot be used
 * are tried in child processes, which report through their exit code.
 */
#include "quillmox/driver/driver_registry.h"

#include "common/settings_file.h"
#include "platform/profile/profile.h"
#include "tests/quillmox/quillmox_test.h"
#include "tests/support/child_process.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

namespace {

using DriverRegistryTest = QuillmoxTest;

// The filter as the Open dialog gets it: parts between the separators, joined with "|".
std::string filterOf(const DriverRegistry& registry) {
    // The array is 16 bytes longer than the registry may use and is filled with a marker, so a
    // write at index kFilterBufferSize would replace a '#' and be noticed.
    char filter[kFilterBufferSize + 16];
    std::fill(std::begin(filter), std::end(filter), '#');
    registry.buildFilter(filter);
    std::string text(filter);
    EXPECT_LT(text.size(), static_cast<std::size_t>(kFilterBufferSize));
    EXPECT_EQ(filter[kFilterBufferSize], '#');  // nothing written past the buffer
    std::replace(text.begin(), text.end(), kFilterSeparator, '|');
    return text;
}

// Must be at least the highest key number a test writes, which is 6 in the filter test.
constexpr int kKeysCleared = 8;

// Registers exactly these values as DLL1, DLL2, ...
void registerDrivers(std::initializer_list<const char*> values) {
    // A null value deletes the key. Without this a shorter list would leave, say, an old DLL2
    // behind, and the registry would read on into it.
    for (int number = 1; number <= kKeysCleared; ++number)
        WritePrivateProfileString(kDriverSection, ("DLL" + std::to_string(number)).c_str(), nullptr, kSettingsFileName);
    int number = 1;
    for (const char* value : values)
        WritePrivateProfileString(kDriverSection, ("DLL" + std::to_string(number++)).c_str(), value, kSettingsFileName);
}

// Building the registry without settings also writes the default entry to the file, which the read
// at the end confirms.
TEST_F(DriverRegistryTest, MissingSettingsGetTheDefaultEntry) {
    DriverRegistry registry;
    ASSERT_EQ(registry.entries().size(), 1u);
    EXPECT_EQ(filterOf(registry), "XBASE Files (.DBF)|*.DBF|");
    char value[kDriverValueSize];
    GetPrivateProfileString(kDriverSection, "DLL1", "", value, sizeof value, kSettingsFileName);
    EXPECT_STREQ(value, "XBASE .DBF VMQ.DLL");
}

// Settings that can be neither read nor written leave the default driver registered, and say once
// which folder or file stands in the way: a settings folder the user may not write (as a user who is
// not root), a Fernwick.Ini that is a folder.
TEST_F(DriverRegistryTest, UnusableSettingsKeepTheDefaultEntryAndAreNamedOnce) {
    // Returns 0 or 1 because it runs in a child process, where a failed EXPECT would not reach the
    // parent's results. The second registry is there to show that the message is not repeated: the
    // whole transcript must equal a single message. A child for each case also means that nothing
    // one case remembers in memory can silence the next.
    const auto registersDefaultAndNames = [this](const std::string& where) {
        script("answer OK\n");
        DriverRegistry first;
        DriverRegistry second;
        const bool registered = first.entries().size() == 1 && second.entries().size() == 1 &&
                                first.entries()[0].extension == ".DBF" && first.entries()[0].libraryFile == "VMQ.DLL";
        const std::string shown = "\"The settings in " + where +
                                  " cannot be read or written. Until they can, only the default file type is "
                                  "registered.\" -> OK\n";
        return registered && takeTranscript() == "message 0x2030 \"Fernwick For Windows!\" " + shown ? 0 : 1;
    };
    // A folder with the file's name can be opened neither for reading nor for writing as a file,
    // whoever runs the test.
    std::filesystem::create_directory(path("Fernwick.Ini"));
    EXPECT_EQ(exitOfChild([&] { return registersDefaultAndNames(path("Fernwick.Ini")); }), 0) << "a folder";
    std::filesystem::remove(path("Fernwick.Ini"));

    // Read and search stay allowed and writing does not. Root is not bound by these bits, hence
    // the unprivileged child.
    ASSERT_EQ(chmod(folder_.path().c_str(), 0555), 0);
    const int code = exitOfUnprivilegedChild([&] { return registersDefaultAndNames(folder_.path()); });
    // Write access comes back before the skip or the last check, so that the folder can be cleaned
    // up on each way out.
    ASSERT_EQ(chmod(folder_.path().c_str(), 0700), 0);
    if (code == kNoUnprivilegedUser)
        GTEST_SKIP() << "no unprivileged user to run as";
    EXPECT_EQ(code, 0) << "a folder that may not be written";
}

TEST_F(DriverRegistryTest, EntriesInReverseKeyOrderStoppingAtAGap) {
    registerDrivers({"XBASE .DBF VMQ.DLL", "NATIVE .N5D N5.DLL", "OTHER .OTH O.DLL"});
    WritePrivateProfileString(kDriverSection, "DLL3", nullptr, kSettingsFileName);
    WritePrivateProfileString(kDriverSection, "DLL4", "LOST .LST L.DLL", kSettingsFileName);
    DriverRegistry registry;
    // Key 3 is gone, so reading stops there and LOST under key 4 is not found. The remaining keys
    // 2 and 1 are listed in that order: NATIVE, then XBASE.
    ASSERT_EQ(registry.entries().size(), 2u);
    EXPECT_EQ(registry.entries()[0].typeName, "NATIVE");
    EXPECT_EQ(registry.entries()[1].libraryFile, "VMQ.DLL");
    // The default extension's entries lead; the rest follow in list order.
    EXPECT_EQ(filterOf(registry), "XBASE Files (.DBF)|*.DBF|NATIVE Files (.N5D)|*.N5D|");
    WritePrivateProfileString(kFernwickSection, kDefaultDllExtKey, ".N5D", kSettingsFileName);
    EXPECT_EQ(filterOf(registry), "NATIVE Files (.N5D)|*.N5D|XBASE Files (.DBF)|*.DBF|");
    // The comparison heeds case: ".dbf" matches no entry, so nothing is moved to the front and
    // plain list order remains, with NATIVE first.
    WritePrivateProfileString(kFernwickSection, kDefaultDllExtKey, ".dbf", kSettingsFileName);
    EXPECT_EQ(filterOf(registry), "NATIVE Files (.N5D)|*.N5D|XBASE Files (.DBF)|*.DBF|");
}

TEST_F(DriverRegistryTest, ValuesSplitIntoThreeWords) {
    struct Case {
        const char* value;
        DriverEntry entry;
    } cases[] = {
        {"XBASE .DBF VMQ.DLL", {"XBASE", ".DBF", "VMQ.DLL"}},
        {"XBASE   .DBF\tVMQ.DLL extra", {"XBASE", ".DBF", "VMQ.DLL"}},
        {"XBASE .DBF", {"XBASE", ".DBF", ""}},
        {"XBASE", {"XBASE", "", ""}},
    };
    // Runs of spaces or tabs count as one separator, a fourth word is dropped and missing words
    // become empty. A value with missing words still counts as an entry, so readEntry returns
    // true.
    for (const Case& c : cases) {
        registerDrivers({c.value});
        DriverEntry entry;
        ASSERT_TRUE(DriverRegistry::readEntry(1, entry)) << c.value;
        EXPECT_EQ(entry.typeName, c.entry.typeName) << c.value;
        EXPECT_EQ(entry.extension, c.entry.extension) << c.value;
        EXPECT_EQ(entry.libraryFile, c.entry.libraryFile) << c.value;
    }
    // A value is read up to 199 characters.
    registerDrivers({(std::string(190, 'T') + " .DBF VMQ.DLL").c_str()});
    DriverEntry entry;
    ASSERT_TRUE(DriverRegistry::readEntry(1, entry));
    EXPECT_EQ(entry.typeName, std::string(190, 'T'));
    EXPECT_EQ(entry.extension, ".DBF");
    // The 190 letters, a space, ".DBF" and another space make 196 characters, so only 3 of the 199
    // are left for the library name and ".DLL" is cut off.
    EXPECT_EQ(entry.libraryFile, "VMQ");
    EXPECT_FALSE(DriverRegistry::readEntry(2, entry));
}

TEST_F(DriverRegistryTest, WriteEntryAndEnsureDefault) {
    ASSERT_TRUE(DriverRegistry::writeEntry(2, {"NATIVE", ".N5D", "N5.DLL"}));
    char value[kDriverValueSize];
    GetPrivateProfileString(kDriverSection, "DLL2", "", value, sizeof value, kSettingsFileName);
    EXPECT_STREQ(value, "NATIVE .N5D N5.DLL");
    registerDrivers({"MINE .MNE M.DLL"});
    // A DLL1 that is already there is kept, even though it does not name the default driver.
    DriverRegistry::ensureDefaultEntry();
    GetPrivateProfileString(kDriverSection, "DLL1", "", value, sizeof value, kSettingsFileName);
    EXPECT_STREQ(value, "MINE .MNE M.DLL");
}

// The extension is compared with case, so CUST.LOW does not find the driver registered for ".low".
// XBASE and SECOND share ".DBF" under keys 1 and 3, and key 3 wins.
TEST_F(DriverRegistryTest, FindsTheDriverByTheExtensionOfTheFilesName) {
    registerDrivers({"XBASE .DBF VMQ.DLL", "NATIVE .N5D N5.DLL", "SECOND .DBF SECOND.DLL", "LOWER .low L.DLL"});
    DriverRegistry registry;
    struct Case {
        const char* name;
        const char* library;  // null: no driver
    } cases[] = {
        {"/DATA/CUST.DBF", "SECOND.DLL"},  // the higher key wins
        {"/DATA/CUST.N5D", "N5.DLL"},
        // Only the extension of the file's own name counts.
        {"/A.DBF/CUST.TXT", nullptr},
        {"/A.DBF/CUST.DBF", "SECOND.DLL"},
        {"OLD.DBF/T.TXT", nullptr},
        {"X.DBF.TXT", nullptr},
        {"/DATA/X.TXT.DBF", "SECOND.DLL"},
        {"/DATA.DBF/CUST", nullptr},
        {"CUST.DBF", "SECOND.DLL"},
        {"/DATA/CUST.DBFX", nullptr},
        {"/DATA/CUST.LOW", nullptr},
        {"/DATA/CUST", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        std::string typeName, library;
        EXPECT_EQ(registry.findDriverForFile(c.name, typeName, library), c.library != nullptr) << c.name;
        if (c.library) {
            EXPECT_EQ(library, c.library) << c.name;
        }
    }
    // An entry of one word has an empty extension. It matches a name that has no extension either,
    // here the empty name, and does not act as a catch-all for other files.
    registerDrivers({"EMPTY"});
    DriverRegistry emptyExtension;
    std::string typeName, library;
    EXPECT_TRUE(emptyExtension.findDriverForFile("", typeName, library));
    EXPECT_FALSE(emptyExtension.findDriverForFile("/DATA/CUST.DBF", typeName, library));
}

TEST_F(DriverRegistryTest, FilterLeavesOutPiecesThatDoNotFit) {
    // Each large piece takes 78 bytes; three of them after SMALL fill 255, a fourth would pass 299,
    // and the small TINY piece after it still fits.
    std::vector<std::string> values = {"TINY .T T.DLL"};
    for (int i = 0; i < 4; ++i)
        values.push_back(std::string(60, char('P' + i)) + " .E" + std::to_string(i) + " B.DLL");
    values.push_back("SMALL .S S.DLL");
    // Keys count up from TINY at 1 to SMALL at 6, and the registry lists them in reverse. The
    // filter therefore tries SMALL, the pieces of S, R, Q and P, and TINY last.
    int number = 1;
    for (const std::string& v : values)
        WritePrivateProfileString(kDriverSection, ("DLL" + std::to_string(number++)).c_str(), v.c_str(),
                                  kSettingsFileName);
    DriverRegistry registry;
    std::string filter = filterOf(registry);
    EXPECT_EQ(filter.find("SMALL Files (.S)|*.S|" + std::string(60, 'S') + " Files (.E3)|*.E3|"), 0u);
    // P would bring the length to 333, so its piece is left out whole rather than cut short.
    EXPECT_EQ(filter.find(std::string(60, 'P')), std::string::npos);
    // SMALL takes 21 bytes, three large pieces take 234 and TINY takes 20, which makes 275.
    EXPECT_EQ(filter.size(), 275u);
    EXPECT_EQ(filter.substr(255), "TINY Files (.T)|*.T|");
}

}  // namespace
