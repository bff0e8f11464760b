// The Open dialog's reading of its File Name box, the folders its Drives list offers, and its filters
// as FLTK patterns: pairs parsed, names matched case-insensitively.
#include "platform/ui/fltk/file_chooser.h"

#include "tests/support/scratch_folder.h"

#include <FL/filename.H>
#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The expected kind depends on what lies on disk, so the cases run against a real folder holding a
// folder sub and a file cust.dbf. A name that is a folder opens it, and any other plain name is
// chosen, whether or not it exists.
TEST(FileChooser, TheNameBoxFiltersOpensAFolderOrChooses) {
    const ScratchFolder scratch;
    const fs::path folder = scratch.path();
    // Must exist before the cases run: "sub", "~" and "~/" are expected to open a folder, not to
    // choose a file.
    fs::create_directories(folder / "sub");
    scratch.write("cust.dbf", "x");
    const std::string base = folder.string();
    struct Case {
        const char* typed;
        NameAction::Kind kind;
        std::string value;
    };
    // A wildcard in the last part makes the whole text a filter, and the folder before it is
    // dropped from the value: "sub/a?.dbf" gives "a?.dbf". Blanks around a name are cut, and
    // "sub/.." is folded away in the chosen path.
    const Case cases[] = {
        {"", NameAction::Nothing, ""},
        {"   ", NameAction::Nothing, ""},
        {"*.txt", NameAction::Filter, "*.txt"},
        {"sub/a?.dbf", NameAction::Filter, "a?.dbf"},
        {"sub", NameAction::OpenFolder, base + "/sub"},
        {"..", NameAction::OpenFolder, folder.parent_path().string()},
        {" cust.dbf ", NameAction::Choose, base + "/cust.dbf"},
        {"new.txt", NameAction::Choose, base + "/new.txt"},  // need not exist: the rules decide
        {"/etc/hostname", NameAction::Choose, "/etc/hostname"},
        {"sub/../cust.dbf", NameAction::Choose, base + "/cust.dbf"},
        // The home folder, here the scratch folder's sub: "~" and "~/" open it, "~/x" names in it.
        {"~", NameAction::OpenFolder, base + "/sub"},
        {"~/", NameAction::OpenFolder, base + "/sub"},
        {" ~/new.txt", NameAction::Choose, base + "/sub/new.txt"},
        {"~/*.dbf", NameAction::Filter, "*.dbf"},
        {"~other", NameAction::Choose, base + "/~other"},  // another user's home is not looked for
        {"a~/b", NameAction::Choose, base + "/a~/b"},
    };
    // The home is passed in as an argument. It is kept in a string of its own so that the pointer
    // from c_str() stays valid through the loop.
    const std::string home = base + "/sub";
    for (const Case& c : cases) {
        const NameAction action = nameAction(c.typed, base, home.c_str());
        EXPECT_EQ(action.kind, c.kind) << '"' << c.typed << '"';
        EXPECT_EQ(action.value, c.value) << '"' << c.typed << '"';
    }
}

TEST(FileChooser, DrivesAreTheRootTheHomeAndMountedMedia) {
    // Each line gives device, folder, type and options. In the text a blank inside a folder name
    // is written \040, octal for 32, so the stick's folder must come back as "USB STICK". Its line
    // stands here twice and must give one entry.
    const std::string mounts = "proc /proc proc rw 0 0\n"
                               "/dev/sdb1 /media/anna/USB\\040STICK vfat rw 0 0\n"
                               "/dev/sdc1 /mnt/backup ext4 rw 0 0\n"
                               "/dev/sdb1 /media/anna/USB\\040STICK vfat rw 0 0\n"
                               "tmpfs /run/user/1000 tmpfs rw 0 0\n"
                               "/dev/sda1 / ext4 rw 0 0\n";
    // The order counts: the root, then the home (/tmp here), then the media as the mounts name
    // them. The root's own line at the end adds no second "/", and the proc and tmpfs folders are
    // left out.
    const std::vector<std::string> expected{"/", "/tmp", "/media/anna/USB STICK", "/mnt/backup"};
    EXPECT_EQ(driveFolders("/tmp", mounts), expected);
    // Without a home and without mounts the root is still offered, so the list is not empty.
    EXPECT_EQ(driveFolders(nullptr, ""), std::vector<std::string>{"/"});
    EXPECT_EQ(driveFolders("/", ""), std::vector<std::string>{"/"});  // a home at the root is the root
    EXPECT_EQ(driveFolders("relative/home", ""), std::vector<std::string>{"/"});
}

TEST(FileFilter, ParsesPairsUpToTheEmptyText) {
    // No length is passed to the parser, so the empty text after the last pair is what ends the
    // list.
    const char list[] = "dBASE Files (*.DBF)\0*.DBF\0Text Files\0*.TXT;*.ASC\0\0";
    const std::vector<FileFilter> filters = parseFilterPairs(list);
    // Stops the test here on a wrong count, since the next lines index both filters.
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].name, "dBASE Files (*.DBF)");
    EXPECT_EQ(filters[0].pattern, "*.DBF");
    EXPECT_EQ(filters[1].pattern, "*.TXT;*.ASC");
    EXPECT_TRUE(parseFilterPairs(nullptr).empty());
    // A name followed by the end of the list has no pattern and gives no filter.
    EXPECT_TRUE(parseFilterPairs("Name only\0\0").empty());
}

TEST(FileFilter, MatchesNamesInEitherCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool shown;
    };
    // "*.*" shows README too, which has no dot, and an empty pattern shows everything. A blank
    // after the semicolon does not become part of the second pattern.
    const Case cases[] = {
        {"*.DBF", "cust.dbf", true},     {"*.DBF", "CUST.DBF", true},
        {"*.DBF", "Cust.Dbf", true},     {"*.DBF", "cust.dbt", false},
        {"*.TXT;*.ASC", "a.asc", true},  {"*.TXT;*.ASC", "a.TXT", true},
        {"*.TXT; *.ASC", "a.asc", true}, {"*.TXT;*.ASC", "a.dbf", false},
        {"*.*", "README", true},         {"*.*", "a.b", true},
        {"", "anything", true},
    };
    for (const Case& c : cases) {
        // The pattern is judged by FLTK's own matcher, so the test covers the translated text and
        // the way FLTK reads it together.
        EXPECT_EQ(fl_filename_match(c.name, fltkPattern(c.pattern).c_str()) != 0, c.shown)
            << c.pattern << " / " << c.name << " as " << fltkPattern(c.pattern);
    }
}

}  // namespace
