// The script backend: line and transcript quoting, message box answers, the Open dialog lines,
// mismatches and a used-up script (in a session and as a process), dump, beep, help and exit.
#include "platform/ui/script/script_session.h"
#include "platform/ui/script/script_text.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/support/file_contents.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/script_lines.h"

#include <cstdio>
#include <unistd.h>

namespace {

// UiTest::SetUp has already started an empty session, so a test that needs lines swaps them in
// with useScript. In such a session a line that does not fit throws ScriptMismatch instead of
// ending the program.
class ScriptBackendTest : public UiTest {};

TEST(ScriptText, QuotingRoundTripsThroughScriptWords) {
    struct Case {
        std::string text;
        std::string quoted;
    };
    // Control bytes become escapes, so a transcript entry stays on one line, while bytes such as
    // 0xE9 pass unchanged. Empty text still yields a pair of quotes, since without them the word
    // would vanish from the line.
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"two words", "\"two words\""},
        {"say \"hi\" \\ there", "\"say \\\"hi\\\" \\\\ there\""},
        {"a\r\nb\tc", "\"a\\r\\nb\\tc\""},
        {std::string("\x01\x1F", 2), "\"\\x01\\x1F\""},
        {"\xE9t\xE9", "\"\xE9t\xE9\""},
        {"", "\"\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(quoteTranscriptText(c.text), c.quoted);
        std::vector<std::string> words;
        std::string error;
        ASSERT_TRUE(splitScriptLine("type 5 " + c.quoted, &words, &error)) << error;
        // Two words come from the prefix, so a count of 3 shows that blanks inside the quotes do
        // not split and that an empty quoted text still counts as a word.
        ASSERT_EQ(words.size(), 3u);
        EXPECT_EQ(words[2], c.text);
    }
}

TEST(ScriptText, BadLinesAreRefusedWithAReason) {
    // In order: a quote that is not closed, an unknown escape letter, text glued to a closing
    // quote, and \x with one hex digit where it needs two.
    for (const char* line : {"type 5 \"open", "type 5 \"bad \\q escape\"", "type 5 \"x\"y", "type 5 \"\\x4\""}) {
        std::vector<std::string> words;
        std::string error;
        EXPECT_FALSE(splitScriptLine(line, &words, &error)) << line;
        EXPECT_FALSE(error.empty());
    }
    std::vector<std::string> words;
    std::string error;
    ASSERT_TRUE(splitScriptLine("  click\t 110  ", &words, &error));
    EXPECT_EQ(words, (std::vector<std::string>{"click", "110"}));
}

TEST_F(ScriptBackendTest, MessageBoxTakesOnlyAnAnswerItsButtonsHave) {
    struct Case {
        UINT style;
        const char* line;
        int code;  // 0: a mismatch
    };
    // MB_OK is 0, so a style with just icon or modality bits still means a box with an OK button
    // alone. MB_YESNO has no Cancel and refuses that answer, the button word is case-sensitive,
    // and click or open lines do not answer a message box.
    const Case cases[] = {
        {MB_TASKMODAL | MB_ICONEXCLAMATION, "answer OK", IDOK},
        {MB_ICONEXCLAMATION, "answer OK", IDOK},
        {MB_OK, "answer CANCEL", 0},
        {MB_ICONEXCLAMATION | MB_YESNOCANCEL, "answer CANCEL", IDCANCEL},
        {MB_ICONEXCLAMATION | MB_YESNOCANCEL, "answer NO", IDNO},
        {MB_YESNO, "answer CANCEL", 0},
        {MB_ICONQUESTION | MB_YESNO, "answer YES", IDYES},
        {MB_OKCANCEL, "answer OK", IDOK},
        {MB_OK, "answer ok", 0},
        {MB_OK, "click 1", 0},
        {MB_OK, "open x", 0},
    };
    for (const Case& c : cases) {
        // The comment and the blank line are skipped but counted, which puts the tested line at
        // number 3 in the mismatch text.
        useScript(std::string("# a comment\n\n") + c.line + "\n");
        if (c.code == 0) {
            EXPECT_THROW(MessageBox(0, "Text", "Cap", c.style), ScriptMismatch) << c.line;
            // rfind with position 0 can match at the start alone, so this is a prefix test that
            // leaves the reason after the colon open.
            EXPECT_EQ(takeTranscript().rfind("mismatch line 3 \"" + std::string(c.line) + "\": ", 0), 0u) << c.line;
        } else {
            EXPECT_EQ(MessageBox(0, "Text", "Cap", c.style), c.code) << c.line;
            char style[16];
            std::snprintf(style, sizeof style, "0x%X", c.style);
            // Skipping 7 characters drops "answer " and leaves the button: "answer NO" with style
            // 0x33 must be logged as -> NO.
            EXPECT_EQ(takeTranscript(),
                      "message " + std::string(style) + " \"Cap\" \"Text\" -> " + (c.line + 7) + "\n");
        }
    }
}

TEST_F(ScriptBackendTest, MismatchAndUsedUpScriptNameWhatWasShowing) {
    useScript("answer OK\n");
    HWND dialog = CreateDialogParam(0, "TEST_DIALOG", 0, recordingDialog, 0);
    ShowWindow(dialog, SW_SHOW);
    takeTranscript();
    MSG message;
    EXPECT_THROW(GetMessage(&message, 0, 0, 0), ScriptMismatch);
    EXPECT_EQ(takeTranscript(),
              "mismatch line 1 \"answer OK\": the program waits for the user; showing dialog TEST_DIALOG\n");
    // The refused line is spent: this box would accept "answer OK", yet it finds no line left.
    EXPECT_THROW(MessageBox(dialog, "Line one\nline two", "Cap", MB_OK), ScriptMismatch);
    EXPECT_EQ(takeTranscript(), "script used up; showing message 0x0 \"Cap\" \"Line one\\nline two\"\n");

    struct Case {
        const char* line;
        const char* reason;
    };
    // A control id must be a number, exist in the dialog and belong to a control of a fitting
    // kind, and a double click on a list needs a selection. The bad quoting in the last case
    // surfaces at the wait and not when the session starts, since useScript stands outside
    // EXPECT_THROW.
    const Case cases[] = {
        {"click 999", "no control 999"},
        {"click 120", "control 120 is a static"},
        {"type 103 x", "control 103 is a listbox"},
        {"select 103 nothing", "list 103 has no such entry"},
        {"dblclick 103", "list 103 has no selection"},
        {"menu 5", "no menu command 5"},
        {"key F13", "unknown key F13"},
        {"click x1", "not a control id"},
        {"type 101 \"open", "unterminated quote"},
    };
    for (const Case& c : cases) {
        useScript(std::string(c.line) + "\n");
        HWND d = CreateDialogParam(0, "TEST_DIALOG", 0, recordingDialog, 0);
        ShowWindow(d, SW_SHOW);
        takeTranscript();
        EXPECT_THROW(GetMessage(&message, 0, 0, 0), ScriptMismatch) << c.line;
        EXPECT_EQ(takeTranscript(), "mismatch line 1 " + quoteTranscriptText(c.line) + ": " + c.reason +
                                        "; showing dialog TEST_DIALOG\n");
    }
}

TEST_F(ScriptBackendTest, ReadOnlyAndDisabledControlsRefuseTheUser) {
    // Both lines name controls that exist and have a fitting kind, so the refusal has to come from
    // the read-only and disabled states set below, ahead of the wait that reads the line.
    for (const std::string& line : {type(kUpperEditId, "x"), click(IDOK)}) {
        useScript(line);
        HWND dialog = CreateDialogParam(0, "TEST_DIALOG", 0, recordingDialog, 0);
        ShowWindow(dialog, SW_SHOW);
        SendDlgItemMessage(dialog, kUpperEditId, EM_SETREADONLY, TRUE, 0);
        EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
        MSG message;
        EXPECT_THROW(GetMessage(&message, 0, 0, 0), ScriptMismatch) << line;
    }
}

TEST_F(ScriptBackendTest, OpenLinesAnswerTheOpenDialog) {
    useScript("open \"my file.txt\"\nopen-cancel\n");
    OPENFILENAME record;
    record.lStructSize = sizeof record;
    char name[256] = "";
    record.lpstrFile = name;
    record.nMaxFile = sizeof name;
    // Descriptions and patterns alternate, separated by NUL, and the literal's own terminator adds
    // the second NUL that ends the list. The transcript shows the separators as |.
    record.lpstrFilter = "XBASE\0*.DBF\0Text\0*.TXT\0";
    record.lpstrTitle = "Select Input File";
    record.lpstrDefExt = "DBF";
    record.Flags = OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    EXPECT_TRUE(GetOpenFileName(&record));
    EXPECT_FALSE(GetOpenFileName(&record));
    // Zero tells a cancelled dialog from one that failed, as GetOpenFileName returns FALSE for
    // both.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_EQ(takeTranscript(), "open \"Select Input File\" \"XBASE|*.DBF|Text|*.TXT\" \"DBF\" 0xC -> \"my file.txt\"\n"
                                "open \"Select Input File\" \"XBASE|*.DBF|Text|*.TXT\" \"DBF\" 0xC -> cancel\n");
}

TEST_F(ScriptBackendTest, DumpShowsTheActiveWindowAndItsControls) {
    // The dump line answers nothing: the message box takes it, logs the dialog that owns the box,
    // and goes on to the next line for its answer.
    useScript("dump\nanswer OK\n");
    HWND dialog = CreateDialogParam(0, "TEST_DIALOG", 0, recordingDialog, 0);
    ShowWindow(dialog, SW_SHOW);
    SendDlgItemMessage(dialog, kListId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("One"));
    SendDlgItemMessage(dialog, kListId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("T\"wo"));
    SendDlgItemMessage(dialog, kListId, LB_SETCURSEL, 1, 0);
    CheckDlgButton(dialog, kRadioFirstId + 1, BST_CHECKED);
    EnableWindow(GetDlgItem(dialog, IDCANCEL), FALSE);
    ShowWindow(GetDlgItem(dialog, kCheckId), SW_HIDE);
    SetDlgItemText(dialog, kLinesEditId, "a\r\nb");
    takeTranscript();
    MessageBox(dialog, "Hi", "Cap", MB_OK);
    // The template gives 10, 20, 196, 100 in dialog units, so the window line shows converted
    // numbers. Controls follow in template order, with a state word where one is disabled, hidden
    // or checked; a list without a selection reports -1.
    EXPECT_EQ(takeTranscript(), "window \"Test\" 18 35 345 195\n"
                                "control 1 button \"&OK\"\n"
                                "control 2 button \"&Cancel\" disabled\n"
                                "control 101 edit \"\"\n"
                                "control 102 edit \"a\\r\\nb\"\n"
                                "list 103 sel=1 \"One\" \"T\\\"wo\"\n"
                                "list 104 sel=-1\n"
                                "control 110 button \"One\"\n"
                                "control 111 button \"Two\" checked\n"
                                "control 112 button \"Three\"\n"
                                "control 113 button \"Check\" hidden\n"
                                "control 120 static \"Label \\\"quoted\\\"\"\n"
                                "control 130 button \"Nested\"\n"
                                "message 0x0 \"Cap\" \"Hi\" -> OK\n");
}

TEST_F(ScriptBackendTest, BeepHelpAndExitLines) {
    MessageBeep(0);
    WinHelp(0, "MERIDOLF.HLP", HELP_INDEX, 0);
    WinHelp(0, "MERIDOLF.HLP", HELP_QUIT, 0);
    EXPECT_EQ(takeTranscript(), "beep\nhelp \"MERIDOLF.HLP\" index\n");
}

// As a process, the script comes from FERNWICK_SCRIPT, the transcript goes to FERNWICK_TRANSCRIPT and
// a mismatch ends the program with code 3.
TEST(ScriptProcess, MismatchEndsTheProgramWithCodeThree) {
    const ScratchFolder folder;
    const std::string script = folder.write("process_script", "answer OK\nanswer YES\n");
    const std::string transcript = folder.file("process_transcript");
    // The statement runs in a child process, so its environment changes stay there and the parent
    // reads the transcript afterwards. The first box takes "answer OK"; the second has just an OK
    // button, so "answer YES" must end the child before _exit(0) is reached.
    EXPECT_EXIT(
        {
            setenv("FERNWICK_SCRIPT", script.c_str(), 1);
            setenv("FERNWICK_TRANSCRIPT", transcript.c_str(), 1);
            startUserInterface("tester", nullptr);
            MessageBox(0, "First", "Cap", MB_TASKMODAL | MB_ICONEXCLAMATION);
            MessageBox(0, "Second", "Cap", MB_OK);
            _exit(0);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(readFile(transcript), "message 0x2030 \"Cap\" \"First\" -> OK\n"
                                    "mismatch line 2 \"answer YES\": the message box has no such button; "
                                    "showing message 0x0 \"Cap\" \"Second\"\n"
                                    "exit 3\n");
}

TEST(ScriptProcess, FinishWritesTheExitLine) {
    const ScratchFolder folder;
    const std::string transcript = folder.file("finish_transcript");
    // With FERNWICK_UI set to script the backend starts without a script, which is enough here
    // because nothing waits for the user. finishUserInterface logs the code and hands it back for
    // _exit.
    EXPECT_EXIT(
        {
            unsetenv("FERNWICK_SCRIPT");
            setenv("FERNWICK_UI", "script", 1);
            setenv("FERNWICK_TRANSCRIPT", transcript.c_str(), 1);
            startUserInterface("tester", nullptr);
            _exit(finishUserInterface(1));
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(readFile(transcript), "exit 1\n");
}

TEST(ScriptProcess, NoDisplayAndNoScriptEndsWithCodeTwo) {
    // startUserInterface has to end the process itself, as reaching _exit(0) would give the wrong
    // code. The child works on its own copy of the environment, so these unsetenv calls do not
    // carry over to the second check and are repeated there.
    EXPECT_EXIT(
        {
            unsetenv("FERNWICK_SCRIPT");
            unsetenv("FERNWICK_UI");
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            startUserInterface("tester", nullptr);
            _exit(0);
        },
        ::testing::ExitedWithCode(2), "needs|display");
    // A display is no use to a program that brings no window backend.
    EXPECT_EXIT(
        {
            unsetenv("FERNWICK_SCRIPT");
            unsetenv("FERNWICK_UI");
            setenv("DISPLAY", ":0", 1);
            startUserInterface("tester", nullptr);
            _exit(0);
        },
        ::testing::ExitedWithCode(2), "needs|display");
}

}  // namespace
