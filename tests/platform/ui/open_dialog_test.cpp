// The Open dialog's rules: must exist, create prompt, path must exist, default extension, the
// name buffer's size, and the current directory.
#include "platform/ui/script/script_session.h"
#include "tests/support/scratch_folder.h"
#include "ui_test_support.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class OpenDialogTest : public UiTest {
protected:
    ScratchFolder scratch;
    std::string dir;
    fs::path startDir;
    char name[512] = "";
    OPENFILENAME record;

    void SetUp() override {
        UiTest::SetUp();
        startDir = fs::current_path();
        dir = fs::weakly_canonical(scratch.path()).string();
        fs::create_directories(dir + "/sub");
        scratch.write("cust.dbf", "x");
        scratch.write("sub/in.txt", "x");
        fs::current_path(dir);
        record.lStructSize = sizeof record;
        record.lpstrFile = name;
        record.nMaxFile = sizeof name;
        record.lpstrTitle = "Select";
        record.lpstrFilter = "XBASE\0*.DBF\0";
    }
    void TearDown() override {
        fs::current_path(startDir);
        UiTest::TearDown();
    }
    // The transcript with the test folder written as $DIR.
    std::string transcript() {
        std::string text = takeTranscript();
        for (std::size_t at = text.find(dir); at != std::string::npos; at = text.find(dir)) {
            text.replace(at, dir.size(), "$DIR");
        }
        return text;
    }
};

constexpr DWORD kInputFlags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
constexpr DWORD kOutputFlags = 0x0001280C;  // create prompt, path must exist, ...

TEST_F(OpenDialogTest, MissingFileIsRefusedUntilAnExistingOneIsChosen) {
    useScript("open missing.dbf\nanswer OK\nopen cust.dbf\n");
    record.Flags = kInputFlags;
    ASSERT_TRUE(GetOpenFileName(&record));
    EXPECT_EQ(std::string(name), dir + "/cust.dbf");
    EXPECT_EQ(record.nFileOffset, dir.size() + 1);
    EXPECT_EQ(transcript(), "open \"Select\" \"XBASE|*.DBF\" \"\" 0x180C -> \"missing.dbf\"\n"
                            "message 0x30 \"Select\" \"$DIR/missing.dbf\\nFile not found.\\nPlease verify the correct "
                            "file name was given.\" -> OK\n"
                            "open \"Select\" \"XBASE|*.DBF\" \"\" 0x180C -> \"cust.dbf\"\n");
}

TEST_F(OpenDialogTest, CreatePromptAcceptsOnYesAndAsksAgainOnNo) {
    useScript("open new.dbf\nanswer NO\nopen ./sub/../new2.dbf\nanswer YES\n");
    record.Flags = kOutputFlags;
    ASSERT_TRUE(GetOpenFileName(&record));
    EXPECT_EQ(std::string(name), dir + "/new2.dbf");
    EXPECT_FALSE(fs::exists(dir + "/new2.dbf"));  // the dialog does not create it
    EXPECT_NE(transcript().find(
                  "message 0x24 \"Select\" \"$DIR/new2.dbf\\nThis file does not exist.\\nCreate the file?\" -> YES"),
              std::string::npos);
}

TEST_F(OpenDialogTest, MissingFolderIsRefused) {
    useScript("open nofolder/x.dbf\nanswer OK\nopen-cancel\n");
    record.Flags = kOutputFlags;
    EXPECT_FALSE(GetOpenFileName(&record));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_NE(transcript().find(
                  "\"$DIR/nofolder/x.dbf\\nPath not found.\\nPlease verify the correct path was given.\" -> OK"),
              std::string::npos);
}

TEST_F(OpenDialogTest, NameWithoutExtensionTakesTheDefaultOne) {
    useScript("open cust\n");
    record.Flags = kInputFlags;
    record.lpstrDefExt = "dbf";
    ASSERT_TRUE(GetOpenFileName(&record));
    EXPECT_EQ(std::string(name), dir + "/cust.dbf");
}

TEST_F(OpenDialogTest, PathLongerThanTheBufferFails) {
    useScript("open cust.dbf\n");
    record.Flags = kInputFlags;
    record.nMaxFile = 8;
    EXPECT_FALSE(GetOpenFileName(&record));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
}

TEST_F(OpenDialogTest, CurrentDirectoryFollowsTheChoiceUnlessKept) {
    useScript("open sub/in.txt\nopen sub/in.txt\n");
    record.Flags = OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
    ASSERT_TRUE(GetOpenFileName(&record));
    EXPECT_EQ(fs::current_path(), fs::path(dir));
    record.Flags = OFN_FILEMUSTEXIST;
    ASSERT_TRUE(GetOpenFileName(&record));
    EXPECT_EQ(fs::current_path(), fs::path(dir + "/sub"));
}

TEST_F(OpenDialogTest, WrongRecordSizeFails) {
    record.lStructSize = 4;
    EXPECT_FALSE(GetOpenFileName(&record));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
}

}  // namespace
