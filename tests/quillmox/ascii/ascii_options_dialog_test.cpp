// The ASCII File Format Options dialog as the file choice runs it, answered from a script: presets
// from the side files, what OK saves, the record browser.
#include "common/messages.h"
#include "platform/library/library.h"
#include "platform/ui/script/script_session.h"
#include "platform/ui/window_core.h"
#include "quillmox/ascii/ascii_options_dialog.h"
#include "quillmox/ascii/character_set_preset.h"
#include "resources/quillmox/quillmox_resources.h"
#include "tests/quillmox/quillmox_program.h"
#include "tests/support/file_contents.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/script_lines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Each test runs the real dialog procedure under a script and then checks three results: the
// transcript, the options handed back and the side files. The folder and options_ last for the
// whole test, so a second run meets the files and options that the first one left.
class AsciiOptionsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without the control library the dialog's BorRadio and BorCheck controls are not to be
        // had, so the test stops here instead of failing later on its transcript.
        ASSERT_TRUE(program_.hasControls()) << "the control library must be beside the test";
        text_ = folder_.file("data.txt");
    }
    void TearDown() override { endScriptSession(); }

    // Runs the dialog on the text file under the script; the transcript it wrote.
    std::string run(const std::string& script, bool expectOk) {
        startScriptSession(script, "quillmox");
        // The request holds pointers to text_ and options_, not copies. That holds because
        // DialogBoxParam returns only once the dialog is closed, and it is how OK reaches
        // options_.
        AsciiOptionsRequest request{text_.c_str(), &options_};
        EXPECT_EQ(DialogBoxParam(programInstance, kAsciiOptionsTemplate, 0, AsciiOptionsDialog,
                                 reinterpret_cast<LPARAM>(&request)) == IDOK,
                  expectOk);
        return takeTranscript();
    }
    // The structure file (.asf) holds one line per fixed-length field: name, length, type. The
    // format file (.asd) holds the choice of fields, the separator and the delimiter, one byte
    // each, with more behind them when the settings need it.
    std::string asf() { return folder_.file("data.asf"); }
    std::string asd() { return folder_.file("data.asd"); }

    QuillmoxProgram program_;
    ScratchFolder folder_;
    std::string text_;
    AsciiOptions options_;
};

// Whether the dump shows the control checked.
bool checkedIn(const std::string& transcript, int id) {
    const std::size_t at = transcript.find("control " + std::to_string(id) + " ");
    if (at == std::string::npos)
        return false;
    const std::string line = transcript.substr(at, transcript.find('\n', at) - at);
    return line.ends_with(" checked");
}

// The text must be followed by a line end or a blank, so a control can be looked for without its
// trailing state words. A line given without "checked" therefore matches whether or not that word
// follows; add the word where the state matters.
bool has(const std::string& transcript, const std::string& line) {
    return transcript.find(line + "\n") != std::string::npos || transcript.find(line + " ") != std::string::npos;
}

// A script line typing lines into a multi-line box: "\\n" between them, in the quoted word.
std::string lines(int box, const std::string& text) { return "type " + std::to_string(box) + " \"" + text + "\"\n"; }

// The preview's grid of each dump in the transcript: its names line and its rows, one text each.
std::vector<std::string> previewsIn(const std::string& transcript) {
    std::vector<std::string> previews;
    std::size_t at = 0;
    while ((at = transcript.find("grid 421", at)) != std::string::npos) {
        std::string preview;
        std::size_t end = transcript.find('\n', at);
        preview = transcript.substr(at, end - at);
        while (transcript.compare(end + 1, 3, "row") == 0) {
            const std::size_t next = transcript.find('\n', end + 1);
            preview += "\n" + transcript.substr(end + 1, next - end - 1);
            end = next;
        }
        previews.push_back(preview);
        at = end;
    }
    return previews;
}

TEST_F(AsciiOptionsDialogTest, WithoutSideFilesItPresetsAllFieldsCommasAndQuotesAndOkSavesThem) {
    writeFile(text_, "a,b\r\n");
    const std::string transcript = run("dump\n" + click(IDOK), true);
    EXPECT_TRUE(has(transcript, "window \"Ascii Format ... " + text_ + "\""));
    for (const char* checked : {"297 BorRadio \"&Delimitted\" checked", "301 BorRadio \"&All Fields\" checked",
                                "302 BorRadio \"Commas &,\" checked", "306 BorRadio \"&Quotes\" checked"}) {
        EXPECT_TRUE(has(transcript, std::string("control ") + checked)) << checked << "\n" << transcript;
    }
    // Control 405 is the box for field names, which belongs to Fixed Length and stays out of sight
    // while the layout is delimited.
    EXPECT_TRUE(has(transcript, "control 405 edit \"\" disabled hidden")) << transcript;
    EXPECT_EQ(options_.layout, kLayoutDelimited);
    EXPECT_EQ(options_.characterFieldsOnly, 0);
    EXPECT_EQ(options_.separator, ',');
    EXPECT_EQ(options_.delimiter, '"');
    // The three bytes are 0 for all fields, the comma as separator and the quote as delimiter.
    EXPECT_EQ(readFile(asd()), std::string("0,\""));
}

// Typing into an Other box chooses Other, where the Commas and Quotes buttons stayed checked and OK
// took a comma; a box emptied again leaves the choice as it is.
TEST_F(AsciiOptionsDialogTest, TypingIntoAnOtherBoxChoosesOther) {
    writeFile(text_, "Name;City;\r\n");
    const std::string transcript = run(type(kSeparatorEdit, ";") + type(kDelimiterEdit, "'") + "type " +
                                           std::to_string(kDelimiterEdit) + " \"\"\ndump\n" + click(IDOK),
                                       true);
    EXPECT_TRUE(has(transcript, "control 304 BorRadio \"Ot&her\" checked")) << transcript;
    EXPECT_TRUE(has(transcript, "control 308 BorRadio \"Oth&er\" checked")) << transcript;
    EXPECT_FALSE(has(transcript, "control 302 BorRadio \"Commas &,\" checked")) << transcript;
    EXPECT_EQ(options_.separator, ';');
    EXPECT_EQ(options_.delimiter, 0);  // the Other box was emptied again
}

// The preview shows the first records as they will be read with each choice as it is made: a
// semicolon CSV with a header line in UTF-8, read first with the presets (commas, Windows ANSI),
// then with each choice; a character Windows ANSI lacks is marked; a fixed-length layout as its
// boxes cut the lines.
TEST_F(AsciiOptionsDialogTest, ThePreviewFollowsEachChoice) {
    writeFile(text_, "Name;City\r\nAda;Z\xc3\xbcrich\r\n\"Bo;Jr\";\xc5\x81\xc3\xb3\x64\xc5\xba\r\n");
    const std::string dump = "dump\n";
    const std::vector<std::string> previews =
        previewsIn(run(click(kWindowsAnsiButton) + dump + type(kSeparatorEdit, ";") + dump + click(kFieldNamesLineBox) +
                           dump + click(kUtf8Button) + dump + click(kNothingButton) + dump + click(kFixedLengthButton) +
                           lines(kFieldNamesEdit, "A\\nB") + lines(kFieldLengthsEdit, "4\\n3") + dump + click(IDCANCEL),
                       false));
    // The file is UTF-8 and the dialog starts so; chosen as Windows ANSI first, "ü" in UTF-8 reads as
    // two characters, shown here again in UTF-8.
    const std::string zurichAsAnsi = "Z\xC3\x83\xC2\xBC"
                                     "rich";
    const std::string lodzAsAnsi = "\xC3\x85?\xC3\x83\xC2\xB3"
                                   "d\xC3\x85\xC2\xBA";
    const std::string lodzAsUtf8 = std::string("?\xC3\xB3") + "d?";
    const std::vector<std::string> expected{
        // Commas: one field a line; what follows the enclosed "Bo;Jr" stays in its value.
        "grid 421 \"FIELD_1\"\nrow \"Name;City\"\nrow \"Ada;" + zurichAsAnsi + "\"\nrow \"Bo;Jr;" + lodzAsAnsi + "\"",
        // A semicolon typed into Other: two fields.
        "grid 421 \"FIELD_1\" \"FIELD_2\"\nrow \"Name\" \"City\"\nrow \"Ada\" \"" + zurichAsAnsi +
            "\"\nrow \"Bo;Jr\" \"" + lodzAsAnsi + "\"",
        // The header line names them.
        "grid 421 \"Name\" \"City\"\nrow \"Ada\" \"" + zurichAsAnsi + "\"\nrow \"Bo;Jr\" \"" + lodzAsAnsi + "\"",
        // UTF-8: Zürich as it is; Ł and ź, which Windows ANSI lacks, become "?" and are marked.
        "grid 421 \"Name\" \"City\"\nrow \"Ada\" \"Z\xC3\xBCrich\"\nrow \"Bo;Jr\" *\"" + lodzAsUtf8 + "\"",
        // Nothing encloses: "Bo and Jr" are two values, and the third goes into the last field, marked.
        "grid 421 \"Name\" \"City\"\nrow \"Ada\" \"Z\xC3\xBCrich\"\nrow \"\\\"Bo\" *\"Jr\\\";" + lodzAsUtf8 + "\"",
        // Fixed length, as the boxes cut the lines.
        "grid 421 \"A\" \"B\"\nrow \"Name\" \";Ci\"\nrow \"Ada;\" \"Z\xC3\xBCr\"\nrow \"\\\"Bo;\" \"Jr\\\"\"",
    };
    ASSERT_EQ(previews.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(previews[i], expected[i]) << "dump " << i + 1;
}

TEST_F(AsciiOptionsDialogTest, OtherCharactersAreSavedAndPresetTheNextTime) {
    writeFile(text_, "a;b\r\n");
    run(click(kCharacterFieldsButton) + click(kOtherSeparatorButton) + type(kSeparatorEdit, ";") +
            click(kOtherDelimiterButton) + type(kDelimiterEdit, "'") + click(IDOK),
        true);
    // The leading 1 stands for character fields only, followed by the two typed characters.
    EXPECT_EQ(readFile(asd()), std::string("1;'"));
    EXPECT_EQ(options_.separator, ';');
    EXPECT_EQ(options_.delimiter, '\'');
    // This run changes nothing and is cancelled, so the dump shows purely what the dialog presets
    // on opening.
    const std::string transcript = run("dump\n" + click(IDCANCEL), false);
    EXPECT_TRUE(has(transcript, "control 300 BorRadio \"Cha&racter Fields\" checked")) << transcript;
    EXPECT_TRUE(has(transcript, "control 305 edit \";\"")) << transcript;
    EXPECT_TRUE(has(transcript, "control 308 BorRadio \"Oth&er\" checked")) << transcript;
    EXPECT_TRUE(has(transcript, "control 309 edit \"'\"")) << transcript;
}

TEST_F(AsciiOptionsDialogTest, NothingAsDelimiterIsSavedAsAZeroByte) {
    writeFile(text_, "a\r\n");
    run(click(kDotsButton) + click(kNothingButton) + click(IDOK), true);
    // The length 3 is given because the last byte is zero: a string built from the literal alone
    // would end after the dot.
    EXPECT_EQ(readFile(asd()), std::string("0.\0", 3));
    EXPECT_EQ(options_.delimiter, 0);
}

TEST_F(AsciiOptionsDialogTest, TabsHeaderLineAndCharacterSetAreSavedAndPresetTheNextTime) {
    writeFile(text_, "a\tb\r\n");
    run(click(kTabsButton) + click(kFieldNamesLineBox) + click(kUtf8Button) + click(IDOK), true);
    EXPECT_EQ(readFile(asd()), "0\t\"165001");
    EXPECT_EQ(options_.separator, '\t');
    EXPECT_EQ(options_.firstLineNames, 1);
    EXPECT_EQ(options_.codePage, kCodePageUtf8);
    const std::string transcript = run(
        "dump\n" + click(kCommasButton) + click(kFieldNamesLineBox) + click(kWindowsAnsiButton) + click(IDOK), true);
    for (const char* checked :
         {"319 BorRadio \"Ta&bs\" checked", "320 BorCheck \"Fir&st line holds field names\" checked",
          "333 BorRadio \"&UTF-8\" checked"})
        EXPECT_TRUE(has(transcript, std::string("control ") + checked)) << checked << "\n" << transcript;
    EXPECT_TRUE(has(transcript, "control 302 BorRadio \"Commas &,\"")) << transcript;
    // Back to the defaults, the format file is as it always was.
    EXPECT_EQ(readFile(asd()), "0,\"");
    EXPECT_EQ(options_.firstLineNames, 0);
    EXPECT_EQ(options_.codePage, kCodePageWindowsAnsi);
}

TEST_F(AsciiOptionsDialogTest, TheDecimalCommaIsSavedForEitherLayoutAndPresetTheNextTime) {
    writeFile(text_, "a;1,5\r\n");
    run(click(kOtherSeparatorButton) + type(kSeparatorEdit, ";") + click(kDecimalCommaBox) + click(IDOK), true);
    EXPECT_EQ(readFile(asd()), "0;\"01252,");
    EXPECT_EQ(options_.decimalComma, 1);
    const std::string transcript = run("dump\n" + click(kFixedLengthButton) + click(IDOK), true);
    EXPECT_TRUE(has(transcript, "control 335 BorCheck \"Decimal co&mma\" checked")) << transcript;
    EXPECT_EQ(options_.layout, kLayoutFixedLength);
    EXPECT_EQ(options_.decimalComma, 1) << "a fixed-length file keeps it too";
    EXPECT_EQ(readFile(asd()), "0;\"01252,");
}

TEST_F(AsciiOptionsDialogTest, TheCharacterSetStartsAsTheFilesBytesTellAndASavedChoiceHolds) {
    struct Case {
        const char* bytes;
        const char* saved;  // the format file, or null
        int checked;
    } cases[] = {
        {"Zo\xC3\xAB,1\r\n", nullptr, kUtf8Button},          // valid UTF-8 beyond ASCII
        {"Zo\xEB,1\r\n", nullptr, kWindowsAnsiButton},       // bytes that are no UTF-8
        {"Zoe,1\r\n", nullptr, kWindowsAnsiButton},          // plain ASCII: the locale's (the tests' C)
        {"Zo\xC3\xAB,1\r\n", "0,\"0850", kDosButton},        // the choice saved holds
        {"\xEF\xBB\xBFZoe,1\r\n", "0,\"0850", kUtf8Button},  // a byte order mark tells it whatever was saved
        {"\xFF\xFEZ\0", "0,\"0850", kUtf16Button},          {"\xFE\xFF\0Z", nullptr, kUtf16Button},
        {"Zoe,1\r\n", "0,\"01200", kUtf16Button},
    };
    for (const Case& c : cases) {
        writeFile(text_, c.bytes);
        fs::remove(asd());
        if (c.saved)
            writeFile(asd(), c.saved);
        const std::string transcript = run("dump\n" + click(IDCANCEL), false);
        for (const int button : {kWindowsAnsiButton, kDosButton, kUtf8Button, kUtf16Button})
            EXPECT_EQ(checkedIn(transcript, button), button == c.checked) << c.bytes << " button " << button;
    }
}

TEST(CharacterSetPreset, TheBytesTellUtf8AnsiOrNothing) {
    EXPECT_EQ(characterSetOfBytes(""), 0);
    EXPECT_EQ(characterSetOfBytes("plain"), 0);
    EXPECT_EQ(characterSetOfBytes("M\xC3\xBCller"), kCodePageUtf8);
    EXPECT_EQ(characterSetOfBytes("M\xFCller"), kCodePageWindowsAnsi);
    EXPECT_EQ(characterSetOfBytes("ok \xE6\x97", false), kCodePageUtf8) << "a character cut off by the look's end";
    EXPECT_EQ(characterSetOfBytes("ok \xA9"), kCodePageWindowsAnsi) << "by the end of the file";
    EXPECT_EQ(characterSetOfBytes("\xEF\xBB\xBF"), kCodePageUtf8);
    EXPECT_EQ(characterSetOfBytes("\xFF\xFE"), kCodePageUtf16);
}

TEST_F(AsciiOptionsDialogTest, OkRefusesAMissingOrDoubledSeparator) {
    writeFile(text_, "a\r\n");
    // OK is pressed three times. The first finds the Other box empty, the second finds a quote in
    // it, which is also the preset delimiter, and the third finds a semicolon and closes the
    // dialog. Each refusal leaves the dialog open and uses up one "answer OK".
    const std::string transcript =
        run(click(kOtherSeparatorButton) + click(IDOK) + "answer OK\n" + type(kSeparatorEdit, "\"\\\"\"") +
                click(IDOK) + "answer OK\n" + type(kSeparatorEdit, ";") + click(IDOK),
            true);
    EXPECT_TRUE(has(transcript, "message 0x30 \"Fernwick For Windows!\" \"Type the character that separates the fields "
                                "in the Other box.\" -> OK"))
        << transcript;
    EXPECT_TRUE(has(transcript,
                    "message 0x30 \"Fernwick For Windows!\" \"The fields cannot be separated and delimited by "
                    "the same character.\" -> OK"))
        << transcript;
    EXPECT_EQ(options_.separator, ';');
}

TEST_F(AsciiOptionsDialogTest, FixedLengthTypesInAnyWordAreSaved) {
    // Words of other programs' structure files (INTEGER, VARCHAR) are numbers or, holding CHAR,
    // character fields: none is refused.
    writeFile(text_, "JOHN  12 1815121 T\r\n");
    const std::string transcript =
        run(click(kFixedLengthButton) + type(kFieldNamesEdit, "\"name\\nage\\nborn\\nok\"") +
                type(kFieldLengthsEdit, "\"6\\n +2\\n8\\n1\"") +
                type(kFieldTypesEdit, "\"varchar\\ninteger\\ndate\\nl\"") + click(kDosButton) + click(IDOK),
            true);
    EXPECT_EQ(transcript.find("message"), std::string::npos) << transcript;
    EXPECT_EQ(readFile(asf()), "NAME 6 VARCHAR\r\nAGE 2 INTEGER\r\nBORN 8 DATE\r\nOK 1 L\r\n");
    // The character set of a fixed-length file is kept in its format file; the structure file stays
    // the newer one, so the next opening presets Fixed Length with DOS.
    EXPECT_EQ(readFile(asd()), "0,\"0850");
    EXPECT_EQ(options_.codePage, kCodePageDos);
    const std::string again = run("dump\n" + click(IDCANCEL), false);
    EXPECT_TRUE(has(again, "control 298 BorRadio \"Fi&xed Length\" checked")) << again;
    EXPECT_TRUE(has(again, "control 332 BorRadio \"DOS (&850)\" checked")) << again;
}

// Both side files are written within the same second here: the one saved last still decides.
TEST_F(AsciiOptionsDialogTest, FixedLengthIsSavedInUpperCaseAndPresetUntilALaterDelimitedOk) {
    writeFile(text_, "JOHN  12\r\nMARY  34\r\n");
    run(click(kFixedLengthButton) + type(kFieldNamesEdit, "\"name\\nage\"") + type(kFieldLengthsEdit, "\"6\\n2\"") +
            type(kFieldTypesEdit, "\"char\\nnum\"") + click(IDOK),
        true);
    EXPECT_EQ(readFile(asf()), "NAME 6 CHAR\r\nAGE 2 NUM\r\n");
    EXPECT_EQ(options_.layout, kLayoutFixedLength);

    // The dump shows the layout saved by the run before, and the clicks after it save the other
    // one. The three runs from here thus check the presets after a fixed-length, a delimited and
    // again a fixed-length OK.
    std::string transcript = run("dump\n" + click(kDelimitedButton) + click(IDOK), true);
    EXPECT_TRUE(has(transcript, "control 298 BorRadio \"Fi&xed Length\" checked")) << transcript;
    EXPECT_TRUE(has(transcript, "control 405 edit \"NAME\\r\\nAGE\"")) << transcript;
    EXPECT_TRUE(has(transcript, "control 406 edit \"6\\r\\n2\"")) << transcript;
    EXPECT_TRUE(has(transcript, "control 407 edit \"CHAR\\r\\nNUM\"")) << transcript;
    EXPECT_EQ(options_.layout, kLayoutDelimited);

    transcript = run("dump\n" + click(kFixedLengthButton) + click(IDOK), true);
    EXPECT_TRUE(has(transcript, "control 297 BorRadio \"&Delimitted\" checked")) << transcript;
    EXPECT_EQ(options_.layout, kLayoutFixedLength);
    transcript = run("dump\n" + click(IDCANCEL), false);
    EXPECT_TRUE(has(transcript, "control 298 BorRadio \"Fi&xed Length\" checked")) << transcript;
}

TEST_F(AsciiOptionsDialogTest, TheBrowserShowsEachLineAndBeepsAfterTheLast) {
    writeFile(text_, "first\r\nsecond\r\nthird\r\n");
    // Two steps lead from record 1 to record 3, where the first dump is taken. The third step has
    // no record to go to and beeps, and First then returns to record 1 for the second dump.
    const std::string transcript =
        run(click(kFixedLengthButton) + click(kNextRecordButton) + click(kNextRecordButton) + "dump\n" +
                click(kNextRecordButton) + click(kFirstRecordButton) + "dump\n" + click(IDCANCEL),
            false);
    EXPECT_TRUE(has(transcript, "control 401 static \"3\"")) << transcript;
    EXPECT_TRUE(has(transcript, "control 402 edit \"third\"")) << transcript;
    EXPECT_TRUE(has(transcript, "beep")) << transcript;
    // Cutting the transcript at the beep leaves the second dump alone; searched as a whole, it
    // could match lines of the first.
    const std::string afterFirst = transcript.substr(transcript.find("beep"));
    EXPECT_TRUE(has(afterFirst, "control 401 static \"1\"")) << transcript;
    EXPECT_TRUE(has(afterFirst, "control 402 edit \"first\"")) << transcript;
    // Without a structure file the one field is FIELD1 as long as the first line, shown once however
    // often the file type changes.
    EXPECT_TRUE(has(afterFirst, "control 405 edit \"FIELD1\"")) << transcript;
    EXPECT_TRUE(has(afterFirst, "control 406 edit \"5\"")) << transcript;
}

TEST_F(AsciiOptionsDialogTest, TheOneFieldTakesTheFirstLineInTheChosenCharacterSet) {
    writeFile(text_, "M\xC3\xBCller\r\n");
    // The character set is chosen before Fixed Length, so it is already in force when the first
    // line is measured.
    const std::string transcript =
        run(click(kUtf8Button) + click(kFixedLengthButton) + "dump\n" + click(IDCANCEL), false);
    EXPECT_TRUE(has(transcript, "control 406 edit \"6\"")) << transcript;  // six characters, seven bytes
}

TEST_F(AsciiOptionsDialogTest, SwitchingTypesBuildsThePreviewOnce) {
    writeFile(text_, "abc\r\n");
    const std::string transcript = run(click(kFixedLengthButton) + click(kDelimitedButton) + click(kFixedLengthButton) +
                                           "dump\n" + click(IDCANCEL),
                                       false);
    // The closing quote makes this exact: a preview added twice would show FIELD1 on two lines and
    // not match.
    EXPECT_TRUE(has(transcript, "control 405 edit \"FIELD1\"")) << transcript;
    EXPECT_TRUE(has(transcript, "control 300 BorRadio \"Cha&racter Fields\" disabled hidden")) << transcript;
}

TEST_F(AsciiOptionsDialogTest, AnEmptyNameBoxIsRefusedWithABeep) {
    writeFile(text_, "abc\r\n");
    // Typing an empty text clears the FIELD1 that the preview put there. The refused OK keeps the
    // dialog open, so the script still has to cancel it.
    const std::string transcript =
        run(click(kFixedLengthButton) + type(kFieldNamesEdit, "\"\"") + click(IDOK) + "answer OK\n" + click(IDCANCEL),
            false);
    EXPECT_TRUE(has(transcript, "beep")) << transcript;
    EXPECT_TRUE(has(transcript, "message 0x30 \"Fernwick For Windows!\" \"No Fields Specified\" -> OK")) << transcript;
    EXPECT_FALSE(fs::exists(asf()));
}

// The structure file cannot be read or written (a folder stands in its place): the dialog opens in
// Fixed Length after the messages (the preview table and the field boxes each try it), OK stays after it, and Cancel then leaves the options as they were.
TEST_F(AsciiOptionsDialogTest, AFailedFixedLengthSaveLeavesTheOptionsUnchanged) {
    writeFile(text_, "abc\r\n");
    fs::create_directory(asf());
    // These values differ from the dialog's defaults, so the checks at the end would notice if a
    // failed save or Cancel reset them.
    options_ = AsciiOptions{kLayoutDelimited, 1, ';', 0};
    // The first two answers close the messages shown while the dialog opens, the third the one
    // that OK brings up. The script must hold exactly as many answers as there are messages.
    const std::string transcript = run("answer OK\nanswer OK\n" + click(IDOK) + "answer OK\n" + click(IDCANCEL), false);
    EXPECT_TRUE(has(transcript, "message 0x1040 \"Quillmox\" \"Cannot Open File: " + asf() + ".\" -> OK"))
        << transcript;
    EXPECT_EQ(options_.layout, kLayoutDelimited);
    EXPECT_EQ(options_.characterFieldsOnly, 1);
    EXPECT_EQ(options_.separator, ';');
    EXPECT_EQ(options_.delimiter, 0);
}

// A new output: the preview does not create the file, and Cancel leaves nothing behind.
TEST_F(AsciiOptionsDialogTest, CancelOnANewFileLeavesNoFile) {
    // No text file is written beforehand. With no first line to measure, the one field gets the
    // length 0.
    const std::string transcript = run(click(kFixedLengthButton) + "dump\n" + click(IDCANCEL), false);
    EXPECT_TRUE(has(transcript, "control 406 edit \"0\"")) << transcript;
    EXPECT_FALSE(fs::exists(text_));
    EXPECT_FALSE(fs::exists(asf()));
    EXPECT_FALSE(fs::exists(asd()));
}

}  // namespace
