// The Open dialog's rules: must exist, create prompt, path must exist, default extension, the
// name buffer's size, and the current directory.
#include "platform/ui/script/script_session.h"
#include "tests/support/scratch_folder.h"
#include "ui_test_support.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Runs GetOpenFileName against a real scratch folder, with script lines in place of the user's
// choices. The fixture makes that folder the current directory and fills in one request record;
// each test then sets the flags it needs, queues its script and makes the call. A refused choice
// shows a message and asks again, so a script needs an answer line and a further open line after
// it. Results are read from the name buffer, the extended error, the transcript and the current
// directory.
class OpenDialogTest : public UiTest {
protected:
    ScratchFolder scratch_;
    std::string dir_;
    fs::path startDir_;
    char name_[512] = "";
    OPENFILENAME record_;

    void SetUp() override {
        UiTest::SetUp();
        // Saved before the move below, since the current directory belongs to the whole process
        // and TearDown has to put it back for later tests.
        startDir_ = fs::current_path();
        // Resolved to its canonical form so that it equals the paths the dialog reports, even
        // where the temporary folder is reached through a symbolic link.
        dir_ = fs::weakly_canonical(scratch_.path()).string();
        fs::create_directories(dir_ + "/sub");
        scratch_.write("cust.dbf", "x");
        scratch_.write("sub/in.txt", "x");
        fs::current_path(dir_);
        record_.lStructSize = sizeof record_;
        record_.lpstrFile = name_;
        record_.nMaxFile = sizeof name_;
        record_.lpstrTitle = "Select";
        // The literal's own terminator supplies the second null that ends the list.
        record_.lpstrFilter = "XBASE\0*.DBF\0";
    }
    void TearDown() override {
        // Leaves the scratch folder before the fixture's members, scratch_ among them, are
        // destroyed.
        fs::current_path(startDir_);
        UiTest::TearDown();
    }
    // The transcript with the test folder written as $DIR.
    std::string transcript() {
        std::string text = takeTranscript();
        // Searching from the start each time still ends, because every pass removes one occurrence
        // of the folder.
        for (std::size_t at = text.find(dir_); at != std::string::npos; at = text.find(dir_)) {
            text.replace(at, dir_.size(), "$DIR");
        }
        return text;
    }
};

// Together these flags make the 0x180C seen in the transcript.
constexpr DWORD kInputFlags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
constexpr DWORD kOutputFlags = 0x0001280C;  // create prompt, path must exist, ...

TEST_F(OpenDialogTest, MissingFileIsRefusedUntilAnExistingOneIsChosen) {
    useScript("open missing.dbf\nanswer OK\nopen cust.dbf\n");
    record_.Flags = kInputFlags;
    ASSERT_TRUE(GetOpenFileName(&record_));
    EXPECT_EQ(std::string(name_), dir_ + "/cust.dbf");
    // The offset of the file name within the path: the folder's length plus one for the slash.
    EXPECT_EQ(record_.nFileOffset, dir_.size() + 1);
    EXPECT_EQ(transcript(), "open \"Select\" \"XBASE|*.DBF\" \"\" 0x180C -> \"missing.dbf\"\n"
                            "message 0x30 \"Select\" \"$DIR/missing.dbf\\nFile not found.\\nPlease verify the correct "
                            "file name was given.\" -> OK\n"
                            "open \"Select\" \"XBASE|*.DBF\" \"\" 0x180C -> \"cust.dbf\"\n");
}

TEST_F(OpenDialogTest, CreatePromptAcceptsOnYesAndAsksAgainOnNo) {
    // NO returns to the dialog, which takes the second open line. Its roundabout path comes back
    // shortened to new2.dbf directly in the folder.
    useScript("open new.dbf\nanswer NO\nopen ./sub/../new2.dbf\nanswer YES\n");
    record_.Flags = kOutputFlags;
    ASSERT_TRUE(GetOpenFileName(&record_));
    EXPECT_EQ(std::string(name_), dir_ + "/new2.dbf");
    EXPECT_FALSE(fs::exists(dir_ + "/new2.dbf"));  // the dialog does not create it
    EXPECT_NE(transcript().find(
                  "message 0x24 \"Select\" \"$DIR/new2.dbf\\nThis file does not exist.\\nCreate the file?\" -> YES"),
              std::string::npos);
}

TEST_F(OpenDialogTest, MissingFolderIsRefused) {
    useScript("open nofolder/x.dbf\nanswer OK\nopen-cancel\n");
    record_.Flags = kOutputFlags;
    EXPECT_FALSE(GetOpenFileName(&record_));
    // Zero tells a cancelled dialog from a failed one; both return false.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_NE(transcript().find(
                  "\"$DIR/nofolder/x.dbf\\nPath not found.\\nPlease verify the correct path was given.\" -> OK"),
              std::string::npos);
}

TEST_F(OpenDialogTest, NameWithoutExtensionTakesTheDefaultOne) {
    useScript("open cust\n");
    record_.Flags = kInputFlags;
    record_.lpstrDefExt = "dbf";
    ASSERT_TRUE(GetOpenFileName(&record_));
    // The extension is added before the existence check: only cust.dbf exists, so a bare "cust"
    // would have been refused.
    EXPECT_EQ(std::string(name_), dir_ + "/cust.dbf");
}

TEST_F(OpenDialogTest, PathLongerThanTheBufferFails) {
    useScript("open cust.dbf\n");
    record_.Flags = kInputFlags;
    // The absolute path cannot fit in 8 characters, although the choice itself is valid.
    record_.nMaxFile = 8;
    EXPECT_FALSE(GetOpenFileName(&record_));
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
}

TEST_F(OpenDialogTest, CurrentDirectoryFollowsTheChoiceUnlessKept) {
    // Both lines are relative to the current directory. The second finds its file only because the
    // first call left that directory alone.
    useScript("open sub/in.txt\nopen sub/in.txt\n");
    record_.Flags = OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR;
    ASSERT_TRUE(GetOpenFileName(&record_));
    EXPECT_EQ(fs::current_path(), fs::path(dir_));
    record_.Flags = OFN_FILEMUSTEXIST;
    ASSERT_TRUE(GetOpenFileName(&record_));
    EXPECT_EQ(fs::current_path(), fs::path(dir_ + "/sub"));
}

TEST_F(OpenDialogTest, WrongRecordSizeFails) {
    // The size is checked before anything is shown, so no script is needed.
    record_.lStructSize = 4;
    EXPECT_FALSE(GetOpenFileName(&record_));
    EXPECT_EQ(CommDlgExtendedError(), CDERR_STRUCTSIZE);
}

}  // namespace
