// The Open dialog's reading of its File Name box, and the folders its Drives list offers.
#include "platform/ui/fltk/file_chooser.h"

#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

TEST(FileChooser, TheNameBoxFiltersOpensAFolderOrChooses)
{
    const ScratchFolder scratch;
    const fs::path folder = scratch.path();
    fs::create_directories(folder / "sub");
    scratch.write("cust.dbf", "x");
    const std::string base = folder.string();
    struct Case {
        const char* typed;
        NameAction::Kind kind;
        std::string value;
    };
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
    };
    for (const Case& c : cases) {
        const NameAction action = nameAction(c.typed, base);
        EXPECT_EQ(action.kind, c.kind) << '"' << c.typed << '"';
        EXPECT_EQ(action.value, c.value) << '"' << c.typed << '"';
    }
}

TEST(FileChooser, DrivesAreTheRootTheHomeAndMountedMedia)
{
    const std::string mounts = "proc /proc proc rw 0 0\n"
                               "/dev/sdb1 /media/anna/USB\\040STICK vfat rw 0 0\n"
                               "/dev/sdc1 /mnt/backup ext4 rw 0 0\n"
                               "/dev/sdb1 /media/anna/USB\\040STICK vfat rw 0 0\n"
                               "tmpfs /run/user/1000 tmpfs rw 0 0\n"
                               "/dev/sda1 / ext4 rw 0 0\n";
    const std::vector<std::string> expected{"/", "/tmp", "/media/anna/USB STICK", "/mnt/backup"};
    EXPECT_EQ(driveFolders("/tmp", mounts), expected);
    EXPECT_EQ(driveFolders(nullptr, ""), std::vector<std::string>{"/"});
    EXPECT_EQ(driveFolders("/", ""), std::vector<std::string>{"/"});  // a home at the root is the root
    EXPECT_EQ(driveFolders("relative/home", ""), std::vector<std::string>{"/"});
}

}  // namespace
