// The same-file check between the two sides: one file under two names is refused, whichever way the
// second name leads to it.
#include "common/messages.h"
#include "platform/library/library.h"
#include "platform/ui/script/script_session.h"
#include "platform/ui/window_core.h"
#include "quillmox/app/main_dialog.h"
#include "quillmox/file_choice/file_choice.h"
#include "resources/quillmox/quillmox_resources.h"
#include "tests/quillmox/quillmox_program.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Includes the answer, so a match means that the message was shown and also answered.
constexpr const char* kRefusal = "\"File Names Must Be Different\" -> OK";

// Stands in for the main dialog's own procedure, so that setting the name field sets off none of
// its reactions. Returning true for WM_INITDIALOG leaves the first focus to the system; false
// elsewhere asks for default handling.
BOOL QuietDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

class NamesDifferTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The dialog template uses control classes from this library. A fatal failure here keeps
        // the test body from running.
        ASSERT_TRUE(program_.hasControls()) << "the control library must be beside the test";
        fs::create_directories(folder_ / "sub");
        scratch_.write("cust.dbf", "records");
        // Has the same contents as cust.dbf, so a check that compared contents would wrongly
        // refuse this pair.
        scratch_.write("other.dbf", "records");
        fs::create_symlink(folder_ / "cust.dbf", folder_ / "link.dbf");
        fs::create_hard_link(folder_ / "cust.dbf", folder_ / "sub" / "hard.dbf");
    }
    void TearDown() override { endScriptSession(); }

    // namesDiffer for name against the other side's name, with the transcript of what it showed.
    bool differ(const std::string& name, const std::string& otherName, std::string& transcript) {
        startScriptSession("answer OK\n", "quillmox");
        HWND dialog = CreateDialog(programInstance, kMainDialogTemplate, 0, QuietDialog);
        // The other side's name is put into the dialog because namesDiffer is given only the
        // control's id and has to read the name from there.
        SetDlgItemText(dialog, kOutputNameText, otherName.c_str());
        const bool result = namesDiffer(dialog, name.c_str(), kOutputNameText);
        DestroyWindow(dialog);
        transcript = takeTranscript();
        return result;
    }

    QuillmoxProgram program_;
    ScratchFolder scratch_;
    // Must stay below scratch_, since members are initialised in the order they are declared.
    const fs::path folder_ = scratch_.path();
};

TEST_F(NamesDifferTest, OneFileUnderTwoNamesIsRefusedAndTwoFilesPass) {
    const std::string cust = (folder_ / "cust.dbf").string();
    // The rows reach one file by letter case, by path, by symbolic link and by hard link. No
    // comparison of the two strings alone would cover them all.
    struct Case {
        std::string name, otherName;
        bool differ;
        const char* why;
    } cases[] = {
        {cust, (folder_ / "CUST.DBF").string(), false, "the same name in other letters"},
        {cust, (folder_ / "." / "sub" / ".." / "cust.dbf").string(), false, "the same file by another path"},
        {(folder_ / "link.dbf").string(), cust, false, "a symbolic link to the other side"},
        {cust, (folder_ / "sub" / "hard.dbf").string(), false, "a hard link to the other side"},
        {cust, (folder_ / "other.dbf").string(), true, "another file"},
        {cust, (folder_ / "new.dbf").string(), true, "an output that does not exist yet"},
        {cust, "", true, "no other side yet"},
    };
    for (const Case& c : cases) {
        std::string transcript;
        EXPECT_EQ(differ(c.name, c.otherName, transcript), c.differ) << c.why;
        // Ties the message to the result: it must appear when the names are refused and must be
        // absent when they pass.
        EXPECT_EQ(transcript.find(kRefusal) != std::string::npos, !c.differ) << c.why << "\n" << transcript;
    }
}

}  // namespace
