/*
 * Tests the shared message boxes and file probes by comparing the transcript of a scripted session
 * with the exact line expected. Each check starts a session, runs one body and takes the
 * transcript, so an empty transcript shows that no box appeared. The resources must be registered
 * before that, since the texts are looked up by id.
 */
#include "common/messages.h"

#include "platform/library/library.h"
#include "platform/ui/script/script_session.h"
#include "platform/ui/window_core.h"
#include "tests/common/common_test_support.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class MessagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerTestResources();
        programInstance = 1;
    }
    void TearDown() override { endScriptSession(); }

    // Runs body with a script that answers every box with OK, and returns the transcript.
    template <typename Body>
    std::string shown(Body body, const std::string& script = "answer OK\nanswer OK\n") {
        // A new session for each call keeps the lines of one body out of the next transcript, so a
        // test can call this repeatedly.
        startScriptSession(script);
        body();
        return takeTranscript();
    }
};

TEST_F(MessagesTest, MessageWithoutOwnerIsTaskModalAndWithOwnerIsNot) {
    // 0x2030 is MB_TASKMODAL (0x2000) with the warning icon (0x30). With an owner only 0x30 is
    // left, since the box then disables its owner.
    EXPECT_EQ(shown([] { EXPECT_EQ(warningMessage(0, kTextProgramCaption), IDOK); }),
              "message 0x2030 \"Fernwick For Windows!\" \"Quillmox\" -> OK\n");
    std::string withOwner = shown([] { warningMessage(createOwnerDialog(), kTextProgramCaption); });
    // Searched for rather than compared whole, because opening the owner dialog may add lines of
    // its own.
    EXPECT_NE(withOwner.find("message 0x30 \"Fernwick For Windows!\" \"Quillmox\" -> OK\n"), std::string::npos)
        << withOwner;
}

TEST_F(MessagesTest, DosErrorTexts) {
    struct Case {
        WORD code;
        // Code 14 still shows a box, with an empty text, and 0xFFFF shows the same text as 95.
        const char* text;
    } cases[] = {{2, "File not found"}, {14, ""}, {95, "Net write fault"}, {0xFFFF, "Net write fault"}};
    for (const auto& c : cases) {
        OFSTRUCT record;
        record.nErrCode = c.code;
        EXPECT_EQ(shown([&] { dosErrorMessage(0, &record); }),
                  std::string("message 0x2000 \"Fernwick For Windows!\" \"") + c.text + "\" -> OK\n")
            << c.code;
    }
}

TEST_F(MessagesTest, QuestionReturnsTheButtonPressed) {
    int answer = 0;
    // 0x2033 is the warning's 0x2030 with MB_YESNOCANCEL (3) added.
    std::string transcript = shown([&] { answer = askYesNoCancel(0, kTestQuestionText); }, "answer NO\n");
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(transcript,
              "message 0x2033 \"Fernwick For Windows!\" \"Delete Existing Records in Output File ?\" -> NO\n");
}

TEST_F(MessagesTest, FormattedTextIsCutAtItsBuffer) {
    const std::string longName(400, 'n');
    std::string transcript = shown([&] { warningFormatted(0, kTextCannotOpenFile, longName.c_str()); });
    std::string text = "Cannot Open File: " + longName;
    // One byte of the buffer goes to the terminator. The full stop that ends the resource text is
    // missing from the expected text because the cut falls before it.
    text.resize(kFormattedTextSize - 1);
    EXPECT_EQ(transcript, "message 0x2030 \"Fernwick For Windows!\" \"" + text + "\" -> OK\n");

    transcript = shown([&] {
        captionedFormatted(0, kTextCannotOpenFile, longName.c_str(), kTextProgramCaption,
                           MB_SYSTEMMODAL | MB_ICONINFORMATION);
    });
    text = "Cannot Open File: " + longName;
    // This call has a buffer size of its own, and its flags arrive unchanged: 0x1000 + 0x40 =
    // 0x1040, with no task-modal bit although there is no owner.
    text.resize(kCaptionedFormatSize - 1);
    EXPECT_EQ(transcript, "message 0x1040 \"Quillmox\" \"" + text + "\" -> OK\n");
}

TEST_F(MessagesTest, NumberMessage) {
    EXPECT_EQ(shown([] { warningNumber(0, kTestNumberText, 12291); }),
              "message 0x2030 \"Fernwick For Windows!\" \"Common Dialog Error# 12291\" -> OK\n");
}

TEST_F(MessagesTest, LibraryCheck) {
    // The answer is true when loading failed; a real handle gives false and no box.
    EXPECT_EQ(shown([] { EXPECT_FALSE(checkLibraryLoaded(kFirstLibraryHandle, kTestLibraryNameText)); }), "");
    EXPECT_EQ(shown([] { EXPECT_TRUE(checkLibraryLoaded(kLoadFileNotFound, kTestLibraryNameText)); }),
              "message 0x2040 \"Quillmox\" \"Unable to Load Library: Bwcc.DLL.\" -> OK\n");
}

TEST_F(MessagesTest, FileProbes) {
    ScratchFolder folder;
    const std::string empty = folder.write("empty.txt", "");
    const std::string full = folder.write("full.txt", "12345");
    const std::string missing = folder.file("missing.txt");

    EXPECT_EQ(shown([&] { EXPECT_EQ(fileLength(empty.c_str()), 0u); }), "");
    EXPECT_EQ(shown([&] { EXPECT_EQ(fileLength(full.c_str()), 5u); }), "");
    // A missing file gives length 0 just as an empty one does, so only the box tells them apart.
    EXPECT_EQ(shown([&] { EXPECT_EQ(fileLength(missing.c_str()), 0u); }),
              "message 0x2030 \"Fernwick For Windows!\" \"Cannot Open File: " + missing + ".\" -> OK\n");
    EXPECT_GT(fileTime(full.c_str()), 0u);
    EXPECT_EQ(fileTime(missing.c_str()), 0u);
}

TEST_F(MessagesTest, ResourceTextComparison) {
    // Works like strcmp: 0 means equal, and case counts.
    EXPECT_EQ(resourceTextEquals("Quillmox", kTextProgramCaption), 0);
    EXPECT_NE(resourceTextEquals("quillmox", kTextProgramCaption), 0);
}

}  // namespace
