/*
 * Checks how INI settings are read, rewritten and refused, using real files in a scratch folder.
 * The fixture points FERNWICK_WINDIR at that folder, so the bare name kIni leads to a file there;
 * a test then writes the file, calls the profile functions and compares what they return or the
 * bytes left on disk. Writes that are made to break off run in a child process, since a stop ends
 * the process it happens in. The last test stands apart from the fixture and sets the environment
 * itself, to check which folder the settings are looked for in.
 */
#include "platform/file/write_fault.h"
#include "platform/profile/profile.h"

#include "tests/support/child_process.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The capitals matter: one test puts the file on disk in lower case and still asks for it by this
// spelling.
constexpr const char* kIni = "Fernwick.Ini";

// Counts the files directly in the folder, so that a temporary file left beside the settings shows
// up as one too many. Subfolders are neither counted nor entered, but a symbolic link to a regular
// file is counted, because is_regular_file follows it.
int regularFilesIn(const std::string& folder) {
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        entries += entry.is_regular_file();
    return entries;
}

// GoogleTest builds a new fixture for each test, so each one starts with a scratch folder of its
// own and no settings file in it.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("FERNWICK_WINDIR", folder_.path().c_str(), 1); }
    void TearDown() override { unsetenv("FERNWICK_WINDIR"); }

    // Reads one value and checks on the way that the returned count is the text's length without
    // its closing zero. It does not suit a null key or section: the lists those give hold zeros
    // between the names, where strlen would stop early. A size above 200 would overrun the local
    // buffer.
    std::string get(const char* section, const char* key, const char* fallback = "-", int size = 200) {
        char out[200];
        int n = GetPrivateProfileString(section, key, fallback, out, size, kIni);
        EXPECT_EQ(n, static_cast<int>(strlen(out)));
        return out;
    }

    ScratchFolder folder_;
};

TEST_F(ProfileTest, ReadsIgnoringCaseAndTrimming) {
    // The lines end in CR LF, so a carriage return left on a value would fail the comparisons. Key
    // and section names appear twice to show which one wins.
    folder_.write(kIni, "; settings\r\n"
                        "top=before any section\r\n"
                        "[FileAccessDLLs]\r\n"
                        "  DLL1 =  XBASE .DBF VMQ.DLL  \r\n"
                        "dll1=second of the same name\r\n"
                        "Quoted=\" padded \"\r\n"
                        "Empty=\r\n"
                        "[ fernwick ]\r\n"
                        "DefaultDLLExt=.DBF\r\n"
                        "Count=42 items\r\n"
                        "Minus=-7\r\n"
                        "Word=abc\r\n"
                        "[FILEACCESSDLLS]\r\n"
                        "DLL2=in a second section of the same name\r\n");
    // The first of the two DLL1 lines counts. Blanks around the value go, while those inside it
    // stay.
    EXPECT_EQ(get("fileaccessdlls", "dll1"), "XBASE .DBF VMQ.DLL");
    // Quotes come off after the trimming, which is how a value keeps blanks at its ends.
    EXPECT_EQ(get("FileAccessDLLs", "Quoted"), " padded ");
    // A key that is there with nothing after the "=" gives an empty text, not the fallback "-".
    EXPECT_EQ(get("FileAccessDLLs", "Empty"), "");
    EXPECT_EQ(get("FileAccessDLLs", "DLL2"), "-");  // the first section of a name counts
    EXPECT_EQ(get("Fernwick", "DEFAULTDLLEXT"), ".DBF");
    EXPECT_EQ(get("Fernwick", "top"), "-");
    EXPECT_EQ(get("Missing", "DLL1", "default"), "default");
    // A null fallback acts as an empty one.
    EXPECT_EQ(get("Fernwick", "Missing", nullptr), "");

    // The number is read from the start of the value up to the first character that does not
    // belong to it, so "42 items" gives 42 and "abc" gives 0. The fallback 5 is for a key that is
    // absent, not for one without a number.
    EXPECT_EQ(GetPrivateProfileInt("fernwick", "count", 5, kIni), 42);
    EXPECT_EQ(GetPrivateProfileInt("fernwick", "minus", 5, kIni), -7);
    EXPECT_EQ(GetPrivateProfileInt("fernwick", "word", 5, kIni), 0);
    EXPECT_EQ(GetPrivateProfileInt("fernwick", "absent", 5, kIni), 5);
}

// A file is read once in a run and looked up from what was read; whatever changes it after (another
// program replacing it, writing into it or removing it, or this one's write) is seen at the next
// lookup. Each version of the file here differs in size or is a new file, as a rewrite within one
// tick of the file system's clock would have to be to be told apart.
TEST_F(ProfileTest, AChangedFileIsReadAgainAtTheNextLookup) {
    folder_.write(kIni, "[Fernwick]\nDefaultDLLExt=.ONE\n");
    EXPECT_EQ(get("Fernwick", "DefaultDLLExt"), ".ONE");
    // This text is exactly as long as the one before, so the size cannot give the change away; the
    // rename puts a different file under the name.
    folder_.write("new.ini", "[Fernwick]\nDefaultDLLExt=.TWO\n");
    ASSERT_EQ(std::rename(folder_.file("new.ini").c_str(), folder_.file(kIni).c_str()), 0);
    EXPECT_EQ(get("Fernwick", "DefaultDLLExt"), ".TWO");
    {
        // Appending keeps the same file under the name but makes it 8 bytes longer. The line falls
        // into [Fernwick], the last section.
        std::FILE* file = std::fopen(folder_.file(kIni).c_str(), "a");
        ASSERT_NE(file, nullptr);
        std::fputs("Added=3\n", file);
        std::fclose(file);
    }
    EXPECT_EQ(GetPrivateProfileInt("Fernwick", "Added", 0, kIni), 3);
    ASSERT_TRUE(WritePrivateProfileString("Fernwick", "Added", "45", kIni));
    EXPECT_EQ(GetPrivateProfileInt("Fernwick", "Added", 0, kIni), 45);
    ASSERT_EQ(unlink(folder_.file(kIni).c_str()), 0);
    EXPECT_EQ(get("Fernwick", "DefaultDLLExt"), "-");
}

TEST_F(ProfileTest, FileNameIsFoundIgnoringCase) {
    folder_.write("fernwick.ini", "[Fernwick]\nDefaultDLLExt=.FNX\n");
    EXPECT_EQ(get("Fernwick", "DefaultDLLExt"), ".FNX");
    // The write has to find the lower-case file as the read did. The two checks after it show that
    // the key went there and that no second file with the capitals of kIni appeared beside it.
    ASSERT_TRUE(WritePrivateProfileString("Fernwick", "Other", "1", kIni));
    EXPECT_EQ(folder_.read("fernwick.ini"), "[Fernwick]\nDefaultDLLExt=.FNX\nOther=1\n");
    EXPECT_NE(access(folder_.file(kIni).c_str(), F_OK), 0);
}

TEST_F(ProfileTest, LongValueIsCutToTheBuffer) {
    std::string value(300, 'v');
    folder_.write(kIni, "[Fernwick]\nDefaultDLLExt=" + value + "\n");
    char out[130];
    // Of the 130 bytes one is for the closing zero, so 129 characters are copied, and the count
    // leaves the zero out.
    EXPECT_EQ(GetPrivateProfileString("Fernwick", "DefaultDLLExt", ".DBF", out, sizeof out, kIni), 129);
    EXPECT_EQ(std::string(out), value.substr(0, 129));
    // With room for one byte only the closing zero fits, so the 'x' is overwritten. A size of 0 or
    // a null buffer returns 0 as well.
    char one[1] = {'x'};
    EXPECT_EQ(GetPrivateProfileString("Fernwick", "DefaultDLLExt", "", one, 1, kIni), 0);
    EXPECT_EQ(one[0], '\0');
    EXPECT_EQ(GetPrivateProfileString("Fernwick", "DefaultDLLExt", "", one, 0, kIni), 0);
    EXPECT_EQ(GetPrivateProfileString("Fernwick", "DefaultDLLExt", "", nullptr, 10, kIni), 0);
}

TEST_F(ProfileTest, MissingOrUnreadableFileGivesTheDefault) {
    // Nothing has been written yet, so this is the missing file; the next line asks the same of
    // the system profile.
    EXPECT_EQ(get("Fernwick", "DefaultDLLExt", ".DBF"), ".DBF");
    EXPECT_EQ(GetProfileInt("intl", "iDate", 0), 0);
    // Something that cannot be read as a file (a named pipe: no writer, so a blocking read would
    // never end) gives the defaults, and a write does not replace it.
    ASSERT_EQ(mkfifo(folder_.file(kIni).c_str(), 0600), 0);
    EXPECT_EQ(get("Fernwick", "DefaultDLLExt", ".DBF"), ".DBF");
    EXPECT_EQ(GetPrivateProfileInt("Fernwick", "Count", 3, kIni), 3);
    EXPECT_FALSE(WritePrivateProfileString("Fernwick", "Key", "value", kIni));
    struct stat info {};
    // lstat looks at what stands under the name now: had the write put a new file there by
    // renaming, it would no longer be a pipe.
    ASSERT_EQ(lstat(folder_.file(kIni).c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(ProfileTest, WritesKeepEverythingElse) {
    folder_.write(kIni, "; comment kept\n"
                        "[Fernwick]\n"
                        "WorkingDir = c:\\work\n"
                        "DefaultDLLExt=.DBF\n"
                        "\n"
                        "[FileAccessDLLs]\n"
                        "DLL1=XBASE .DBF VMQ.DLL\n");
    // The four writes cover a key added to the last section, a key replaced, a key added to a
    // section in the middle, and a section that is not there yet.
    ASSERT_TRUE(WritePrivateProfileString("FILEACCESSDLLS", "DLL2", "NATIVE .N5X N5X.DLL", kIni));
    ASSERT_TRUE(WritePrivateProfileString("fernwick", "defaultdllext", ".N5X", kIni));
    ASSERT_TRUE(WritePrivateProfileString("Fernwick", "GridOn", "1", kIni));
    ASSERT_TRUE(WritePrivateProfileString("New", "Key", "v", kIni));
    // The replaced key keeps the file's spelling, not the caller's lower case. GridOn goes after
    // the last key of its section, ahead of the blank line, and the new section gets a blank line
    // in front of it.
    EXPECT_EQ(folder_.read(kIni), "; comment kept\n"
                                  "[Fernwick]\n"
                                  "WorkingDir = c:\\work\n"
                                  "DefaultDLLExt=.N5X\n"
                                  "GridOn=1\n"
                                  "\n"
                                  "[FileAccessDLLs]\n"
                                  "DLL1=XBASE .DBF VMQ.DLL\n"
                                  "DLL2=NATIVE .N5X N5X.DLL\n"
                                  "\n"
                                  "[New]\n"
                                  "Key=v\n");
    // A null value removes the key; a null key, on the next line, removes the section with its
    // keys. The blank line that was put before [New] stays, which is why the file ends in an empty
    // line.
    ASSERT_TRUE(WritePrivateProfileString("Fernwick", "WorkingDir", nullptr, kIni));
    ASSERT_TRUE(WritePrivateProfileString("New", nullptr, nullptr, kIni));
    EXPECT_EQ(folder_.read(kIni), "; comment kept\n"
                                  "[Fernwick]\n"
                                  "DefaultDLLExt=.N5X\n"
                                  "GridOn=1\n"
                                  "\n"
                                  "[FileAccessDLLs]\n"
                                  "DLL1=XBASE .DBF VMQ.DLL\n"
                                  "DLL2=NATIVE .N5X N5X.DLL\n"
                                  "\n");
}

TEST_F(ProfileTest, WriteCreatesFolderAndFileAndKeepsLineEndsAndMode) {
    // Neither a nor a/b exists at this point, so the write has to make both folders. The new file
    // gets plain LF ends, while the CR LF file further down gets its added line in CR LF.
    std::string nested = folder_.file("a/b");
    setenv("FERNWICK_WINDIR", nested.c_str(), 1);
    ASSERT_TRUE(WritePrivateProfileString("FileAccessDLLs", "DLL1", "XBASE .DBF VMQ.DLL", kIni));
    EXPECT_EQ(folder_.read("a/b/Fernwick.Ini"), "[FileAccessDLLs]\nDLL1=XBASE .DBF VMQ.DLL\n");

    setenv("FERNWICK_WINDIR", folder_.path().c_str(), 1);
    std::string path = folder_.write(kIni, "[A]\r\nx=1\r\n");
    // Set explicitly, so the mode does not depend on the umask and a rewrite has to carry it over.
    chmod(path.c_str(), 0640);
    ASSERT_TRUE(WritePrivateProfileString("A", "y", "2", kIni));
    EXPECT_EQ(folder_.read(kIni), "[A]\r\nx=1\r\ny=2\r\n");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also holds.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(std::filesystem::directory_iterator(folder_.path()) != std::filesystem::directory_iterator(), true);
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
        entries += entry.is_regular_file();
    EXPECT_EQ(entries, 1);  // no temporary file left behind
}

// A rewrite replaces the file a symbolic link leads to, and the link stays; a file with a second
// hard link is written in place, so that both names see the new settings.
TEST_F(ProfileTest, RewritesReachTheFileBehindItsLinks) {
    const std::string target = folder_.write("real.ini", "[A]\nx=1\n");
    ASSERT_EQ(symlink(target.c_str(), folder_.file(kIni).c_str()), 0);
    ASSERT_TRUE(WritePrivateProfileString("A", "x", "2", kIni));
    struct stat status {};
    // lstat reports on the link itself, where stat would follow it to real.ini. A rename onto the
    // link's own name would have left a regular file here.
    ASSERT_EQ(lstat(folder_.file(kIni).c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(folder_.read("real.ini"), "[A]\nx=2\n");

    ASSERT_EQ(unlink(folder_.file(kIni).c_str()), 0);
    // Both names now stand for one file. Replacing it by a rename under one name would split them
    // and leave real.ini at x=2.
    ASSERT_EQ(link(target.c_str(), folder_.file(kIni).c_str()), 0);
    ASSERT_TRUE(WritePrivateProfileString("A", "x", "3", kIni));
    EXPECT_EQ(folder_.read("real.ini"), "[A]\nx=3\n");
    EXPECT_EQ(folder_.read(kIni), "[A]\nx=3\n");
    // These are the two names of the one file, so nothing temporary remains.
    EXPECT_EQ(regularFilesIn(folder_.path()), 2);
}

// Stopped inside its write, or out of room, a rewrite leaves the old settings and nothing beside
// them; a file it was to create is not left behind.
TEST_F(ProfileTest, AStopOrAFullDiskLeavesTheOldSettings) {
    const std::string old = "[A]\nx=1\n";
    // The child's exit code tells the outcomes apart: 1 for a write that succeeded, 0 for one that
    // was refused, and kWriteFaultExitCode for a process stopped in the middle. The fault is armed
    // inside the child and so does not reach the parent's own writes. The 3 lets part of the text
    // out before the stop, so a file written in place would end up damaged.
    const auto rewrite = [](WriteFaultAction action) {
        return exitOfChild([&] {
            armWriteFault(1, action, ENOSPC, 3);
            return WritePrivateProfileString("A", "x", "2", kIni) ? 1 : 0;
        });
    };
    for (const WriteFaultAction action : {WriteFaultAction::Stop, WriteFaultAction::Fail}) {
        folder_.write(kIni, old);
        EXPECT_EQ(rewrite(action), action == WriteFaultAction::Stop ? kWriteFaultExitCode : 0);
        EXPECT_EQ(folder_.read(kIni), old);
        EXPECT_EQ(regularFilesIn(folder_.path()), 1);
    }
    // With no old file to keep, the failed write must leave the folder empty, without even a
    // partly written settings file.
    ASSERT_EQ(unlink(folder_.file(kIni).c_str()), 0);
    EXPECT_EQ(rewrite(WriteFaultAction::Fail), 0);
    EXPECT_EQ(regularFilesIn(folder_.path()), 0);
}

TEST_F(ProfileTest, WritesThatWouldAddLinesAreRefused) {
    folder_.write(kIni, "[A]\nx=1\n");
    // Written as it stands, this value would bring a section and a key of its own into the file.
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "1\n[Injected]\nk=v", kIni));
    EXPECT_FALSE(WritePrivateProfileString("A\n", "x", "1", kIni));
    EXPECT_FALSE(WritePrivateProfileString("A]x", "x", "1", kIni));
    // The line would become x=y=1 and read back as key x with the value "y=1".
    EXPECT_FALSE(WritePrivateProfileString("A", "x=y", "1", kIni));
    // A key in brackets would make its line look like the start of a section.
    EXPECT_FALSE(WritePrivateProfileString("A", "[B]", "1", kIni));
    EXPECT_FALSE(WritePrivateProfileString(nullptr, "x", "1", kIni));
    EXPECT_EQ(folder_.read(kIni), "[A]\nx=1\n");
}

TEST_F(ProfileTest, NullKeyOrSectionListsNames) {
    folder_.write(kIni, "[One]\na=1\nbb=2\n[Two]\n");
    char out[32];
    // With a null key the section's key names come one after another, each closed by a zero, and
    // one more zero ends the list. The count leaves out that last one: "a" and its zero are 2,
    // "bb" and its zero 3, together 5.
    EXPECT_EQ(GetPrivateProfileString("one", nullptr, "", out, sizeof out, kIni), 5);
    // The text is built with its length, as the zeros inside it would otherwise cut it off after
    // "a".
    EXPECT_EQ(std::string(out, 6), std::string("a\0bb\0\0", 6));
    EXPECT_EQ(out[5], '\0');
    EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", out, sizeof out, kIni), 8);
    EXPECT_EQ(std::string(out, 9), std::string("One\0Two\0\0", 9));
    // A list that does not fit gives the size less 2, here 6 - 2 = 4: "One" and its zero are kept,
    // and the last two bytes are zeros, so a caller stepping through the names still finds the
    // end.
    EXPECT_EQ(GetPrivateProfileString(nullptr, nullptr, "", out, 6, kIni), 4);  // cut, two zeros at the end
    EXPECT_EQ(std::string(out, 6), std::string("One\0\0\0", 6));
}

// The calls without a file name read win.ini from the same folder the fixture set.
TEST_F(ProfileTest, SystemProfileIsWinIni) {
    folder_.write("win.ini", "[intl]\niDate=1\nsShortDate=dd/MM/yyyy\n");
    EXPECT_EQ(GetProfileInt("Intl", "IDATE", 0), 1);
    char out[20];
    EXPECT_EQ(GetProfileString("intl", "sShortDate", "", out, sizeof out), 10);
    EXPECT_STREQ(out, "dd/MM/yyyy");
}

TEST(SettingsDirectory, FollowsTheEnvironment) {
    // A null entry stands for a variable that is not set. FERNWICK_WINDIR is taken as it is, while
    // the other two get a folder added: /c gives /c/fernwick and /h gives /h/.config/fernwick. An
    // empty FERNWICK_WINDIR counts as unset, and a relative XDG_CONFIG_HOME is passed over for
    // HOME.
    struct {
        const char* windir;
        const char* config;
        const char* home;
        std::string expected;
    } cases[] = {
        {"/w", "/c", "/h", "/w"},
        {nullptr, "/c", "/h", "/c/fernwick"},
        {"", "/c", "/h", "/c/fernwick"},
        {nullptr, nullptr, "/h", "/h/.config/fernwick"},
        {nullptr, "relative", "/h", "/h/.config/fernwick"},
    };
    for (const auto& c : cases) {
        // Each case sets or clears all three variables, so that none keeps a value from the case
        // before.
        auto set = [](const char* name, const char* value) { value ? setenv(name, value, 1) : unsetenv(name); };
        set("FERNWICK_WINDIR", c.windir);
        set("XDG_CONFIG_HOME", c.config);
        set("HOME", c.home);
        EXPECT_EQ(settingsDirectory(), c.expected);
    }
}

}  // namespace
