// Whole transfers through the job and the run, the user's answers given by a script.
#include "quillmox/ascii/delimited_record.h"
#include "tests/quillmox/transfer/transfer_fixture.h"

#include "tests/support/child_process.h"

#include "platform/file/write_lock.h"
#include "platform/profile/profile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>

#include <ctime>
#include <filesystem>

namespace {

// Expected transcript lines for opening the meter. A test adds the heading and record total itself
// where the total is not 2, so this constant holds just the dialog's name.
const std::string kMeterDialog = "dialog METER_DIALOG\n";
const std::string kMeterTwo = kMeterDialog + "meter \"Reconfiguring File\" 2\n";
// What the transcript shows when the Date Format dialog is opened and closed with OK. Its presence
// at the front of a transcript, or its absence, is how the tests tell whether the order of a date
// was asked for.
const std::string kDateDialog = "dialog DATEDLG\nend DATEDLG 1\n";
// Script answers for that dialog: month first, 19 as the century, then OK. With them a text such
// as 12/31/93 becomes 31 December 1993.
const std::string kMonthDayYear19 = click(kMonthDayYearButton) + type(kCenturyBox, "19") + click(IDOK);

// One field of each common type, with name, type, length and, for numbers, decimals. Tests that
// compare exact bytes depend on these widths and decimals: AMOUNT has two decimals, so 12 comes
// out as 12.00.
const std::vector<FieldShape> kPeople = {
    {"NAME", kCharacter, 8}, {"AMOUNT", numericType(2), 6, 2}, {"BORN", kFieldDate, 8}, {"ACTIVE", kLogical, 1}};
// The second row holds the awkward values: a comma inside a name, a negative number with one
// decimal given, and an empty date.
const Rows kPeopleRows = {{"ABC", "12", "19931231", "T"}, {"Smith, J", "-3.5", "", "F"}};
// A stored record of these fields takes 20 bytes: the deletion mark, then 4, 6, 8 and 1.
const std::vector<FieldShape> kStoredFields = {
    {"CODE", kCharacter, 4}, {"AMOUNT", numericType(2), 6, 2}, {"BORN", kFieldDate, 8}, {"ACTIVE", kLogical, 1}};

// Takes blanks off both ends and leaves tabs and line ends alone. Empty or all-blank text gives an
// empty string; past that check a last non-blank must exist, so the length cannot wrap. For "  ab
// " the first non-blank is at 2 and the last at 3, which gives a length of 2.
std::string trimmed(const std::string& text) {
    std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Works on its own copy of the rows. It is for comparing tables whose columns pad the same values
// differently, such as a right-aligned number and the same digits in a character field.
Rows trimmedRows(Rows rows) {
    for (auto& row : rows)
        for (auto& value : row)
            value = trimmed(value);
    return rows;
}

using RunTest = TransferTest;

// The same two records are written under both delimiter settings. With the first, every value is
// delimited, the empty date too, which gives "" between the commas. With the second, just the
// character field is, so the number, date and logical value stand bare and the empty date leaves
// two commas together.
TEST_F(RunTest, TableToNewDelimitedText) {
    struct Case {
        bool characterFieldsOnly;
        const char* bytes;
    } cases[] = {
        {false, "\"ABC\",\"12.00\",\"12/31/1993\",\"T\"\r\n\"Smith, J\",\"-3.50\",\"\",\"F\"\r\n"},
        {true, "\"ABC\",12.00,12/31/1993,T\r\n\"Smith, J\",-3.50,,F\r\n"},
    };
    makeTable("in.dbf", kPeople, kPeopleRows);
    for (const Case& c : cases) {
        // The text of the case before must go, or this run would find an existing output and ask
        // the erase question, for which the script has no answer.
        std::filesystem::remove(path("out.txt"));
        {
            // The job lives in an inner scope, here and in most tests below, so that it is
            // finished with its files before they are read back.
            TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.txt").c_str(), "",
                            delimited(',', '"', c.characterFieldsOnly), false);
            linkSameNames(job);
            EXPECT_TRUE(run(job, "answer OK\n"));
        }
        EXPECT_EQ(transcript_, kMeterTwo + kSuccessLine + "meter-close 2\n");
        EXPECT_EQ(readFile(path("out.txt")), c.bytes);
    }
}

TEST_F(RunTest, DelimitedTextToNewTable) {
    // The quoted comma belongs to its value, and the second record's middle value is empty. The
    // longest values are therefore 12, 2 and 3 characters long, which become the lengths of the
    // new table's fields.
    writeFile(path("in.txt"), "a,bb,\"c,c\"\r\nlonger value,,x\r\n");
    std::vector<std::string> names;
    {
        TransferJob job(path("in.txt").c_str(), "", delimited(',', '"'), path("out.dbf").c_str(), kDriver,
                        AsciiOptions{}, false);
        linkSameNames(job);
        // firstField and nextField move the output's cursor and return false when there is no
        // field left; fieldName and fieldAttributes then speak of the field under the cursor.
        for (bool more = job.output().firstField(); more; more = job.output().nextField()) {
            names.push_back(job.output().fieldName());
            FieldAttributes field;
            job.output().fieldAttributes(field);
            EXPECT_EQ(field.type, kCharacter);
        }
        EXPECT_TRUE(run(job, "answer OK\n"));
    }
    // The count is asserted first, since the loop below would pass without checking a thing if
    // there were no names.
    ASSERT_EQ(names.size(), 3u);
    for (const std::string& name : names)
        EXPECT_EQ(name.rfind("FIELD_", 0), 0u) << name;
    // Each field is as long as its longest value, and every value arrives.
    const Rows stored = {{"a           ", "bb", "c,c"}, {"longer value", "  ", "x  "}};
    EXPECT_EQ(tableRows("out.dbf"), stored);
    // A second opinion from a reader outside this program, where it is installed. It gives
    // character values without their padding, so these rows differ from the stored ones above.
    if (haveDbfread()) {
        EXPECT_EQ(dbfreadRows("out.dbf"), (Rows{{"a", "bb", "c,c"}, {"longer value", "", "x"}}));
    }
}

TEST_F(RunTest, NumbersWithADecimalCommaAreReadAndWrittenSo) {
    // Into a table's numbers: groups of three after dots, the comma before the decimals; a text that
    // is no such number is left to the table, which finds it no number either.
    writeFile(path("in.txt"), "1.234,56;x\r\n-7,5;y\r\n1.5;z\r\n12,3.4;w\r\n");
    makeTable("out.dbf", {{"FIELD_1", numericType(2), 10, 2}, {"FIELD_2", kCharacter, 3}}, {});
    // The semicolon parts the fields so that the comma is free to stand in a number; 0 means that
    // values have no text delimiter.
    AsciiOptions comma = delimited(';', 0);
    comma.decimalComma = 1;
    {
        TransferJob job(path("in.txt").c_str(), "", comma, path("out.dbf").c_str(), kDriver, AsciiOptions{}, false);
        // The text has no line of names, so its names are taken from the job by position and not
        // written out here.
        job.addLink(job.input().fieldNames()[0].c_str(), "FIELD_1", LinkKind::InputField);
        job.addLink(job.input().fieldNames()[1].c_str(), "FIELD_2", LinkKind::InputField);
        // Two messages come up, so two answers are needed: the report of changed values, then the
        // success message.
        EXPECT_TRUE(run(job, "answer OK\nanswer OK\n"));
    }
    EXPECT_NE(transcript_.find("Texts that are no number, stored empty: 1, in record 4."), std::string::npos)
        << transcript_;
    EXPECT_EQ(tableRows("out.dbf"),
              (Rows{{"   1234.56", "x  "}, {"     -7.50", "y  "}, {"      1.50", "z  "}, {"          ", "w  "}}));
    // From a table's numbers into a text: the comma before the decimals, texts as they are.
    {
        TransferJob job(path("out.dbf").c_str(), kDriver, AsciiOptions{}, path("back.txt").c_str(), "", comma, false);
        linkSameNames(job);
        EXPECT_TRUE(run(job, "answer OK\n"));
    }
    // The dots between groups are not put back: 1234.56 becomes 1234,56. The number stored empty
    // is written as nothing before the semicolon, and the padding of the character field is
    // dropped.
    EXPECT_EQ(readFile(path("back.txt")), "1234,56;x\r\n-7,50;y\r\n1,50;z\r\n;w\r\n");
}

TEST_F(RunTest, AValueCutIntoANewTablesWidestFieldIsTold) {
    // The first record fits and the second does not, so the report has to name record 2 and not
    // just any record.
    writeFile(path("in.txt"), "short\r\n" + std::string(300, 'x') + "\r\n");
    {
        TransferJob job(path("in.txt").c_str(), "", delimited(',', '"'), path("out.dbf").c_str(), kDriver,
                        AsciiOptions{}, false);
        linkSameNames(job);
        EXPECT_TRUE(run(job, "answer OK\nanswer OK\n"));
    }
    // The whole transcript is compared, which also fixes the order: the meter opens, the report of
    // changes comes before the success message, and the meter closes last.
    EXPECT_EQ(transcript_, kMeterTwo +
                               "message 0x1030 \"Quillmox\" \"Values changed by this transfer:\\nValues cut to the "
                               "length of their fields: 1, in record 2.\" -> OK\n" +
                               kSuccessLine + "meter-close 2\n");
    // 254 characters is the most a character field of the new table takes, so 46 of the 300 are
    // lost.
    EXPECT_EQ(tableRows("out.dbf")[1][0], std::string(254, 'x'));
}

// One value goes through two cuts, first to the program's own limit and then to the field's
// length. Each has its own line in the report with a count of 1; neither is counted twice or hides
// the other.
TEST_F(RunTest, AValueLongerThanTheProgramHoldsIsCountedOnceUnderEachOfItsCuts) {
    writeFile(path("in.txt"), std::string(kMaxValueLength + 10, 'x') + "\r\n");
    {
        TransferJob job(path("in.txt").c_str(), "", delimited(',', '"'), path("out.dbf").c_str(), kDriver,
                        AsciiOptions{}, false);
        linkSameNames(job);
        EXPECT_TRUE(run(job, "answer OK\nanswer OK\n"));
    }
    // The line break at the end of the searched text shows that another line follows, so the
    // field's cut is listed ahead of the program's limit.
    EXPECT_NE(transcript_.find("Values cut to the length of their fields: 1, in record 1.\\n"), std::string::npos)
        << transcript_;
    EXPECT_NE(transcript_.find("Values longer than the program holds, cut to its limit: 1, in record 1."),
              std::string::npos)
        << transcript_;
}

TEST_F(RunTest, FixedLengthTextIntoAnExistingTableWithADate) {
    // The .asf file beside the text, under the same base name, gives the layout: a field's name,
    // width and type on each line. It must be there before the job is made.
    writeFile(path("in.asf"), "CODE 4 CHAR\r\nWHEN 8 CHAR\r\n");
    // There are no separators: the first 4 characters are CODE and the next 8 are WHEN. "garbage!"
    // is exactly 8 long, so the second record has the right shape and fails just as a date.
    writeFile(path("in.txt"), "A00112/31/93\r\nA002garbage!\r\n");
    makeTable("out.dbf", {{"CODE", kCharacter, 4}, {"WHEN", kFieldDate, 8}}, {});
    {
        TransferJob job(path("in.txt").c_str(), "", fixedLength(), path("out.dbf").c_str(), kDriver, AsciiOptions{},
                        false);
        linkSameNames(job);
        // The dialog's answers come first in the script because the order of the date is asked
        // before the meter opens.
        EXPECT_TRUE(run(job, kMonthDayYear19 + "answer OK\nanswer OK\n"));
    }
    EXPECT_EQ(transcript_, kDateDialog + kMeterTwo +
                               "message 0x1030 \"Quillmox\" \"Values changed by this transfer:\\nTexts that are no "
                               "possible date, stored empty: 1, in record 2.\" -> OK\n" +
                               kSuccessLine + "meter-close 2\n");
    // The record with the impossible date is still written, with its code kept and its date empty.
    EXPECT_EQ(tableRows("out.dbf"), (Rows{{"A001", "12/31/1993"}, {"A002", ""}}));
    if (haveDbfread()) {
        EXPECT_EQ(dbfreadRows("out.dbf"), (Rows{{"A001", "1993-12-31"}, {"A002", ""}}));
    }
}

TEST_F(RunTest, ATablesDatesAreCopiedAsStoredWhateverOrderIsChosen) {
    // The two fields of the first record can be told apart by what is done with them. BORN is 10
    // December 1815 as stored; TEXT is the same day if the month comes first, and 12 October if
    // the day does.
    makeTable("in.dbf", {{"BORN", kFieldDate, 8}, {"TEXT", kCharacter, 10}}, {{"18151210", "12/10/1815"}, {"", ""}});
    // The system's order decides how the table gives its dates; the chosen order does not matter.
    for (const char* systemOrder : {"0", "1", "2"}) {
        WritePrivateProfileString("intl", "iDate", systemOrder, kSystemProfileName);
        // The chosen order is set against the system's. With system order 0 the table gives
        // 12/10/1815; were that text read day first, 18151012 would be stored instead of 18151210.
        chooseDateFormat(kDayMonthYearButton, 19);
        std::filesystem::remove(path("out.dbf"));
        makeTable("out.dbf", {{"BORN", kFieldDate, 8}}, {});
        {
            TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.dbf").c_str(), kDriver,
                            AsciiOptions{}, false);
            job.addLink("BORN", "BORN", LinkKind::InputField);
            EXPECT_TRUE(run(job, "answer OK\n"));
        }
        // No Date Format dialog: no text goes into a date field.
        EXPECT_EQ(transcript_, kMeterTwo + kSuccessLine + "meter-close 2\n") << systemOrder;
        const std::string bytes = readFile(path("out.dbf"));
        // Bytes 8 and 9 of a dBASE file hold the length of its header, low byte first. They are
        // taken as unsigned so that a byte above 127 does not turn negative.
        const auto header =
            static_cast<std::size_t>(static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8);
        // The stored bytes are compared, since a date read back as text would itself depend on the
        // system's order. Two records of 9 bytes make 18: a blank deletion mark and eight digits,
        // then the empty record's nine blanks.
        EXPECT_EQ(bytes.substr(header, 18), " 18151210         ") << systemOrder;
    }
    // The setting outlasts the loop. With 0 back in place, tableRows gives dates month first, as
    // the check below and other tests expect.
    WritePrivateProfileString("intl", "iDate", "0", kSystemProfileName);
    // A text into a date field is read in the chosen order, and the dialog is asked for it.
    std::filesystem::remove(path("out.dbf"));
    makeTable("out.dbf", {{"BORN", kFieldDate, 8}}, {});
    {
        TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.dbf").c_str(), kDriver,
                        AsciiOptions{}, false);
        job.addLink("TEXT", "BORN", LinkKind::InputField);
        EXPECT_TRUE(run(job, click(kDayMonthYearButton) + click(IDOK) + "answer OK\n"));
    }
    EXPECT_EQ(transcript_.rfind(kDateDialog, 0), 0u) << transcript_;
    // Read day first, 12/10/1815 is 12 October; shown month first, it is 10/12/1815. The empty
    // text gives an empty date and no report, so one answer after the dialog is enough.
    EXPECT_EQ(tableRows("out.dbf"), (Rows{{"10/12/1815"}, {""}}));
    // The chosen order is kept between runs, so it is put back for the tests that follow.
    chooseDateFormat(kMonthDayYearButton, 19);
}

TEST_F(RunTest, AVisualFoxTableCopiedToANewTableKeepsItsTypesAndValues) {
    // The driver's Visual FoxPro types: the stored letter in bits 24 to 31.
    constexpr std::uint32_t kInteger = 0x49000002, kDouble = 0x42000002, kCurrency = 0x59000402, kDateTime = 0x54000001;
    makeTable(
        "in.dbf",
        {{"NAME", kCharacter, 8},
         {"COUNT", kInteger, 11},
         {"RATIO", kDouble, 24},
         {"COST", kCurrency, 21, 4},
         {"STAMP", kDateTime, 19},
         {"NOTES", kFieldMemo, 10}},
        {{"Ann", "-42", "0.1", "12.5", "07/04/1994 13:45:30", "a memo"}, {"Bob", "7", "1e+300", "-0.0001", "", ""}});
    {
        TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.dbf").c_str(), kDriver,
                        AsciiOptions{}, false);
        linkSameNames(job);
        EXPECT_TRUE(run(job, "answer OK\n"));
    }
    EXPECT_EQ(transcript_, kMeterTwo + kSuccessLine + "meter-close 2\n");
    // The first byte of a table file tells its kind, and 0x30 is Visual FoxPro.
    EXPECT_EQ(readFile(path("out.dbf"))[0], 0x30);
    EXPECT_EQ(tableRows("out.dbf"), tableRows("in.dbf"));
    // Both tables were just read with the same reader, which would agree with itself even if it
    // misread them. These two values are checked against what was put in.
    EXPECT_EQ(tableRows("out.dbf")[0][1], "-42");
    EXPECT_EQ(tableRows("out.dbf")[1][3], "-0.0001");
}

TEST_F(RunTest, AnOutputWithAProductionIndexIsLeftAsItWasAndTheIndexNamedFirst) {
    makeTable("in.dbf", kPeople, kPeopleRows);
    makeTable("out.dbf", kPeople, {{"OLD", "1", "", "T"}});
    std::string bytes = readFile(path("out.dbf"));
    // Byte 28 of the header is a set of flags. Setting the flag by hand gives a table that claims
    // an index without any index file being made.
    bytes[28] = 0x01;  // a production index, out.mdx, which is missing
    writeFile(path("out.dbf"), bytes);
    const std::string words = ": it keeps the production index out.mdx, which is not there; to keep the index right, "
                              "the table was not changed\" -> OK\n";
    {
        TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.dbf").c_str(), kDriver,
                        AsciiOptions{}, false);
        linkSameNames(job);
        // The one answer closes the message. A run that went on to the erase question would need
        // more.
        EXPECT_FALSE(run(job, "answer OK\n"));
    }
    // Said before the erase question and the meter.
    EXPECT_EQ(transcript_, "message 0x1030 \"WriteRecord\" \"WriteRecord - " + path("out.dbf") + words);
    // Every byte is compared, so a rewritten header would fail the test as surely as an added
    // record.
    EXPECT_EQ(readFile(path("out.dbf")), bytes);
}

// No adds the new record after the old ones, Yes replaces them, and Cancel ends the run with the
// table untouched.
TEST_F(RunTest, TheEraseQuestion) {
    struct Case {
        const char* answer;
        bool done;
        Rows rows;
    } cases[] = {
        {"NO", true, {{"OLD1"}, {"OLD2"}, {"NEW1"}}},
        {"YES", true, {{"NEW1"}}},
        {"CANCEL", false, {{"OLD1"}, {"OLD2"}}},
    };
    makeTable("in.dbf", {{"CODE", kCharacter, 4}}, {{"NEW1"}});
    for (const Case& c : cases) {
        // The table is made afresh for each answer, because the run before may have added or
        // erased records.
        std::filesystem::remove(path("out.dbf"));
        makeTable("out.dbf", {{"CODE", kCharacter, 4}}, {{"OLD1"}, {"OLD2"}});
        {
            TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.dbf").c_str(), kDriver,
                            AsciiOptions{}, false);
            linkSameNames(job);
            EXPECT_EQ(run(job, std::string("answer ") + c.answer + "\nanswer OK\n"), c.done) << c.answer;
        }
        // Searching backwards from position 0 can match just at the start, so this checks that the
        // question is the first thing in the transcript.
        EXPECT_EQ(transcript_.rfind(std::string("message 0x2033 ") + kEraseQuestion + " -> " + c.answer, 0), 0u)
            << transcript_;
        // The meter appears exactly when the run goes ahead, so a cancelled run must have stopped
        // before it.
        EXPECT_EQ(transcript_.find("meter") != std::string::npos, c.done) << c.answer;
        EXPECT_EQ(tableRows("out.dbf"), c.rows) << c.answer;
    }
}

// Another program holds a POSIX write lock on the output table, as one that writes it does: the run
// names the file and writes nothing, not even Yes's erasing. Once the lock is gone the run goes on.
TEST_F(RunTest, AnOutputTableAnotherProgramIsWritingIsLeftAlone) {
    makeTable("in.dbf", {{"CODE", kCharacter, 4}}, {{"NEW1"}});
    makeTable("out.dbf", {{"CODE", kCharacter, 4}}, {{"OLD1"}, {"OLD2"}});
    AnotherProgramsWriteLock writer(path("out.dbf"));
    // Without the lock the run would have nothing to refuse, so the test stops here if the other
    // process could not take it.
    ASSERT_TRUE(writer.held());
    const std::string before = readFile(path("out.dbf"));
    {
        TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.dbf").c_str(), kDriver,
                        AsciiOptions{}, false);
        linkSameNames(job);
        // Told before the erase question: nothing of the table is read for writing unlocked.
        EXPECT_FALSE(run(job, "answer OK\n"));
        EXPECT_EQ(transcript_.find("Delete Existing Records"), std::string::npos) << transcript_;
        EXPECT_NE(transcript_.find("\"The file " + path("out.dbf") +
                                   " is in use by another program. Nothing has been written.\" -> OK"),
                  std::string::npos)
            << transcript_;
        EXPECT_EQ(readFile(path("out.dbf")), before);
        // The same job is run again, not a new one: a refusal must leave the job and its links fit
        // for another try.
        writer.release();
        // This time the erase question does come, and Yes leaves just the new record.
        EXPECT_TRUE(run(job, "answer YES\nanswer OK\n")) << transcript_;
    }
    EXPECT_EQ(tableRows("out.dbf"), (Rows{{"NEW1"}}));
}

// While a run writes its output, a table or a text file, it holds the output's write lock: another
// copy or program that asks to write it is told it is in use, one that only reads it is not stopped,
// and the lock goes with the run. Another process asks while the run goes on.
TEST_F(RunTest, TheOutputIsLockedForWritingDuringTheRunAndReadersAreNot) {
    makeTable("in.dbf", {{"CODE", kCharacter, 4}}, {{"NEW1"}, {"NEW2"}});
    std::string output;
    int otherWriter = -1, otherReader = -1;
    // Called while the run is under way. It asks from child processes because POSIX locks belong
    // to a process: one that already holds a lock is not refused a second on the same file. The
    // results come back as exit codes, since a child's variables are not the parent's.
    otherProgram = [&] {
        otherWriter = exitOfChild([&] {
            WriteLock other;
            // The exit codes are turned about: 0 is the wanted result, a lock that was refused.
            return other.lock(output.c_str()) ? 1 : 0;
        });
        // The reader must get the file's contents as they stood before the run, so it compares
        // them with a copy made just ahead of it.
        otherReader = exitOfChild([&] { return readFile(output) == readFile(output + ".before") ? 0 : 1; });
    };
    struct Case {
        const char* output;
        const char* library;
        AsciiOptions options;
        bool existing;
        const char* answers;
    } cases[] = {
        {"out.dbf", kDriver, AsciiOptions{}, false, "answer OK\n"},
        {"out.dbf", kDriver, AsciiOptions{}, true, "answer NO\nanswer OK\n"},
        {"out.txt", "", delimited(',', 0), true, "answer NO\nanswer OK\n"},
    };
    for (const Case& c : cases) {
        output = path(c.output);
        std::filesystem::remove(output);
        if (c.existing && c.library[0] != '\0')
            makeTable(c.output, {{"CODE", kCharacter, 4}}, {{"OLD1"}});
        else if (c.existing)
            writeFile(output, "OLD1\r\n");
        // With -1 in both, a run that never called the other program fails the checks below and
        // cannot pass on the results of the case before.
        otherWriter = otherReader = -1;
        TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, output.c_str(), c.library, c.options, false);
        // The text's field is not called CODE, so the link goes to whatever name the first field
        // has. The cursor has to be on that field before fieldName is asked.
        job.output().firstField();
        job.addLink("CODE", job.output().fieldName().c_str(), LinkKind::InputField);
        // Copied after the job is set up and before it runs, so the copy is the state the run
        // starts from.
        writeFile(output + ".before", readFile(output));
        std::string transcript;
        EXPECT_TRUE(runWhileAnotherProgramActs(job, c.answers, transcript)) << c.output;
        EXPECT_EQ(otherWriter, 0) << "another writer is refused, " << c.output << " " << c.existing;
        EXPECT_EQ(otherReader, 0) << "a reader is not, and reads what the run has not yet put in, " << c.output;
        WriteLock after;
        EXPECT_TRUE(after.lock(output.c_str())) << "the lock goes with the run, " << c.output;
    }
    // The table holds the result of the second case, as the first case's table was removed. Its
    // old record is there because that run was answered No.
    EXPECT_EQ(tableRows("out.dbf"), (Rows{{"OLD1"}, {"NEW1"}, {"NEW2"}}));
    EXPECT_EQ(readFile(path("out.txt")), "OLD1\r\nNEW1\r\nNEW2\r\n");
}

// Inputs are only read: a text file and a table the user may not write are imported, by a user who
// is not root, for whom permissions hold.
TEST_F(RunTest, InputsTheUserMayNotWriteAreImported) {
    makeTable("in.dbf", {{"CODE", kCharacter, 4}}, {{"ONE1"}, {"TWO2"}});
    writeFile(path("in.txt"), "ONE1\r\nTWO2\r\n");
    // The run belongs to another user, who must be able to make the new table in this folder.
    ASSERT_EQ(chmod(folder_.path().c_str(), 0777), 0);
    struct Case {
        const char* input;
        const char* library;
        AsciiOptions options;
        const char* output;
    } cases[] = {{"in.txt", "", delimited(',', 0), "from_text.dbf"},
                 {"in.dbf", kDriver, AsciiOptions{}, "from_table.dbf"}};
    for (const Case& c : cases) {
        // Read permission alone, for everybody. A job that opened its input for writing as well
        // would fail here.
        ASSERT_EQ(chmod(path(c.input).c_str(), 0444), 0);
        // The child makes the job and runs it under the other user's rights. Its exit code is all
        // the parent learns: 0 when there were links and the run succeeded, 1 otherwise.
        const int code = exitOfUnprivilegedChild(
            [&] {
                TransferJob job(path(c.input).c_str(), c.library, c.options, path(c.output).c_str(), kDriver,
                                AsciiOptions{}, false);
                linkSameNames(job);
                return job.hasLinks() && run(job, "answer OK\n") ? 0 : 1;
            },
            testProgramFolder());
        // As root the permissions would not hold and the test would prove nothing, so it is
        // skipped and not passed.
        if (code == kNoUnprivilegedUser)
            GTEST_SKIP() << "no unprivileged user who can reach the driver to run as";
        EXPECT_EQ(code, 0) << c.input;
        EXPECT_EQ(trimmedRows(tableRows(c.output)), (Rows{{"ONE1"}, {"TWO2"}})) << c.input;
    }
}

// An output table one of whose files the user may not write, with Yes or with No to the erase
// question: the run names the file and the reason, and neither file changes. Run by a user who is
// not root, for whom permissions hold.
TEST_F(RunTest, AnOutputTableTheUserMayNotWriteIsNamedAndLeftAsItWas) {
    // The memo field gives the table a second file, out.dbt, so each of the two files can be the
    // one that may not be written.
    const std::vector<FieldShape> shape = {{"CODE", kCharacter, 4}, {"NOTE", kFieldMemo, 10}};
    makeTable("in.dbf", shape, {{"NEW1", "new memo"}});
    makeTable("out.dbf", shape, {{"OLD1", "old memo"}});
    ASSERT_EQ(chmod(folder_.path().c_str(), 0777), 0);
    const std::string data = path("out.dbf"), memo = path("out.dbt");
    struct Case {
        const char* answer;
        std::string readOnly;
        // The expected words differ with the answer. Yes fails at the erasing, which says that the
        // records are still there; No goes straight to opening the file for adding and fails under
        // that step's name.
        std::string told;
    } cases[] = {
        {"YES", data, "Cannot write " + data + ", so its records have not been deleted - Access denied"},
        {"YES", memo, "Cannot write " + memo + ", so its records have not been deleted - Access denied"},
        {"NO", data, "ReOpenDataFile - " + data + ": Access denied"},
        {"NO", memo, "ReOpenMemoFile - " + memo + ": Access denied"},
    };
    for (const Case& c : cases) {
        // Both modes are set for every case, which also undoes the read-only mode left by the case
        // before.
        ASSERT_EQ(chmod(data.c_str(), c.readOnly == data ? 0444 : 0666), 0);
        ASSERT_EQ(chmod(memo.c_str(), c.readOnly == memo ? 0444 : 0666), 0);
        // Both files are kept for comparison, since a failure on one must not leave the other
        // changed: a memo file already emptied beside a data file that could not be written would
        // lose the old memos.
        const std::string dataBefore = readFile(data), memoBefore = readFile(memo);
        const int code = exitOfUnprivilegedChild(
            [&] {
                TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, data.c_str(), kDriver, AsciiOptions{},
                                false);
                linkSameNames(job);
                if (run(job, std::string("answer ") + c.answer + "\nanswer OK\n"))
                    return 1;
                // The transcript is filled in the child and is gone when it exits, so it is
                // searched there. Code 2 tells a failure without the right message apart from a
                // run that wrongly succeeded.
                return transcript_.find(c.told) == std::string::npos ? 2 : 0;
            },
            testProgramFolder());
        if (code == kNoUnprivilegedUser)
            GTEST_SKIP() << "no unprivileged user who can reach the driver to run as";
        EXPECT_EQ(code, 0) << c.answer << " " << c.readOnly << " (1: the run succeeded, 2: the file not named)";
        EXPECT_EQ(readFile(data), dataBefore) << c.answer << " " << c.readOnly;
        EXPECT_EQ(readFile(memo), memoBefore) << c.answer << " " << c.readOnly;
    }
}

// A text output the disk cannot take the run's records into is left as it was, Yes's erasing
// included, and the user is told which file; nothing is left beside it.
TEST_F(RunTest, ATextOutputOnAFullDiskIsLeftAsItWas) {
    Rows rows;
    // Each line of the text is 40 characters and a line end of two, 42 bytes, and 3000 of them
    // make 126,000. The letter changes from record to record and starts again after z.
    for (int i = 0; i < 3000; ++i)
        rows.push_back({std::string(40, static_cast<char>('a' + i % 26))});
    // Made before the limit is in force: with 41 bytes to a record this table is itself larger
    // than the limit allows.
    makeTable("in.dbf", {{"CODE", kCharacter, 40}}, rows);
    writeFile(path("out.txt"), "OLD1\r\nOLD2\r\n");
    const std::string shown = "\"The records of this run could not all be written, so " + path("out.txt") +
                              " has been left as it was.\" -> OK";
    // Files may grow to 100,000 bytes; the run's records need 126,000.
    const int code = exitOfChildUnderSizeLimit(100000, [&] {
        TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.txt").c_str(), "", delimited(',', 0),
                        false);
        job.output().firstField();
        job.addLink("CODE", job.output().fieldName().c_str(), LinkKind::InputField);
        // Yes is given on purpose, as it is the harder case: the old lines are to be erased, yet
        // must still be there when the writing fails.
        const bool done = run(job, "answer YES\nanswer OK\nanswer OK\nanswer OK\n");
        return !done && transcript_.find(shown) != std::string::npos ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readFile(path("out.txt")), "OLD1\r\nOLD2\r\n");
    // A third entry would be a working file left behind by the failed run.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 2) << "in.dbf and out.txt";
}

TEST_F(RunTest, TheEraseQuestionOnAText) {
    makeTable("in.dbf", {{"CODE", kCharacter, 4}}, {{"NEW1"}});
    writeFile(path("out.txt"), "OLD1\r\nOLD2\r\n");
    {
        TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.txt").c_str(), "", delimited(',', 0),
                        false);
        job.output().firstField();
        job.addLink("CODE", job.output().fieldName().c_str(), LinkKind::InputField);
        // Yes on a text drops its old lines, and the field found under its own name takes the new
        // value.
        EXPECT_TRUE(run(job, "answer YES\nanswer OK\n"));
    }
    EXPECT_EQ(readFile(path("out.txt")), "NEW1\r\n");
}

// Links whose source is not an input field. Each is filled once for the single input record:
// constants from the link's own text, the others from the clock.
TEST_F(RunTest, ConstantsAndTheClock) {
    makeTable("in.dbf", {{"CODE", kCharacter, 4}}, {{"X"}});
    makeTable("out.dbf",
              {{"SHORT", kCharacter, 3},
               {"LONG", kCharacter, 10},
               {"TODAY", kFieldDate, 8},
               {"STAMP", kCharacter, 8},
               {"TIME", kCharacter, 4}},
              {});
    {
        TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.dbf").c_str(), kDriver,
                        AsciiOptions{}, false);
        job.addLink("ABCDEF", "SHORT", LinkKind::StaticText);
        job.addLink("ABCDEF", "LONG", LinkKind::StaticText);
        job.addLink("System Date();", "TODAY", LinkKind::SystemDate);
        // The date also goes into a character field of 8, where it arrives as year, month and day
        // digits without separators.
        job.addLink("System Date();", "STAMP", LinkKind::SystemDate);
        job.addLink("System Time();", "TIME", LinkKind::SystemTime);
        // Day-month-year is in effect, yet today's date arrives as today's, and no order is asked.
        chooseDateFormat(kDayMonthYearButton, 19);
        EXPECT_TRUE(run(job, "answer OK\nanswer OK\n"));
    }
    // Just one cut is reported, ABCDEF into three places, so the date and the time fitted their
    // fields whole. The transcript starts with the meter, which shows that no Date Format dialog
    // came up.
    EXPECT_EQ(transcript_,
              kMeterDialog +
                  "meter \"Reconfiguring File\" 1\n"
                  "message 0x1030 \"Quillmox\" \"Values changed by this transfer:\\nValues cut to the length of "
                  "their fields: 1, in record 1.\" -> OK\n" +
                  kSuccessLine + "meter-close 1\n");
    std::time_t now = std::time(nullptr);
    char digits[16], iso[16];
    std::strftime(digits, sizeof digits, "%Y%m%d", std::localtime(&now));
    std::strftime(iso, sizeof iso, "%Y-%m-%d", std::localtime(&now));
    Rows rows = tableRows("out.dbf");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], "ABC");
    EXPECT_EQ(rows[0][1], "ABCDEF    ");
    EXPECT_EQ(rows[0][3], digits);
    // The time is checked by its length alone, since the minute may have changed since the run.
    EXPECT_EQ(rows[0][4].size(), 4u);
    if (haveDbfread()) {
        Rows read = dbfreadRows("out.dbf");
        ASSERT_EQ(read.size(), 1u);
        // The outside reader gives a date field as year-month-day whatever order is chosen, so
        // TODAY can be compared without depending on that setting.
        EXPECT_EQ(read[0][2], iso);
    }
    chooseDateFormat(kMonthDayYearButton, 19);
}

TEST_F(RunTest, CancelOnTheMeter) {
    makeTable("in.dbf", {{"CODE", kCharacter, 4}}, {{"R1"}, {"R2"}, {"R3"}, {"R4"}, {"R5"}});
    // 2 stops in the middle and 5 on the last record. In the second case every record has been
    // written, yet the run still counts as cancelled and returns false.
    for (std::uint32_t step : {2u, 5u}) {
        std::filesystem::remove(path("out.dbf"));
        {
            TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.dbf").c_str(), kDriver,
                            AsciiOptions{}, false);
            linkSameNames(job);
            EXPECT_FALSE(run(job, "meter-cancel " + std::to_string(step) + "\nanswer OK\n"));
        }
        EXPECT_EQ(transcript_, kMeterDialog +
                                   "meter \"Reconfiguring File\" 5\nmessage 0x1040 \"Quillmox\" \"Cancelled: " +
                                   std::to_string(step) + " of 5 records written to " + path("out.dbf") +
                                   "; they are kept.\" -> OK\nmeter-close " + std::to_string(step) + "\n");
        // Cancelling does not undo: the records written before it stay in the table.
        EXPECT_EQ(tableRows("out.dbf").size(), step);
    }
}

// Tables that store their records alike: the records move as they are stored, a block at a time,
// the deleted ones left out, and Cancel stops at the record it names, past a block's edge too; the
// output is the one a driver that copies record by record makes.
TEST_F(RunTest, RecordsStoredAlikeMoveAsStoredAndCancelStopsAtItsRecord) {
    constexpr std::uint32_t kRecords = 5000;  // more than one block of these records
    constexpr std::uint32_t kCancelled = 4000;
    Rows rows;
    // The values stay inside their fields: the code is at most R999, 4 characters, and the amount
    // at most 996.25, which is 6.
    for (std::uint32_t n = 1; n <= kRecords; ++n)
        rows.push_back(
            {"R" + std::to_string(n % 1000), std::to_string(n % 997) + ".25", "19931231", n % 2 ? "T" : "F"});
    makeTable("in.dbf", kStoredFields, rows);
    // Every seventh record deleted.
    std::string bytes = readFile(path("in.dbf"));
    // Reads a two-byte number from the header, low byte first. Offset 8 holds the header's length,
    // where the first record begins, and offset 10 the length of a record.
    const auto figure = [&bytes](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) |
                                        static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    const std::size_t first = figure(8);
    const std::size_t length = figure(10);
    std::string live;
    for (std::uint32_t n = 1; n <= kRecords; ++n) {
        // A record starts with its deletion mark, a blank or an asterisk. The other records are
        // gathered in order as stored, and are what the output should hold byte for byte.
        if (n % 7 == 0)
            bytes[first + (n - 1) * length] = '*';
        else
            live += bytes.substr(first + (n - 1) * length, length);
    }
    writeFile(path("in.dbf"), bytes);
    // 5000 less 714 leaves 4286. Cancel counts copied records and not places in the input, so 4000
    // is reached at input record 4666, after 666 deleted ones.
    const std::uint32_t liveCount = kRecords - kRecords / 7;
    // 0 stands for a run without Cancel.
    for (const std::uint32_t cancelled : {0u, kCancelled}) {
        std::vector<std::string> outputs;
        for (const char* driver : {kDriver, VMQ_PLAIN}) {
            std::filesystem::remove(path("out.dbf"));
            {
                TransferJob job(path("in.dbf").c_str(), driver, AsciiOptions{}, path("out.dbf").c_str(), driver,
                                AsciiOptions{}, false);
                linkSameNames(job);
                EXPECT_EQ(
                    run(job, cancelled ? "meter-cancel " + std::to_string(cancelled) + "\nanswer OK\n" : "answer OK\n"),
                    cancelled == 0)
                    << driver;
            }
            const std::uint32_t copied = cancelled ? cancelled : liveCount;
            EXPECT_NE(transcript_.find("meter-close " + std::to_string(copied) + "\n"), std::string::npos) << driver;
            outputs.push_back(readFile(path("out.dbf")));
            // The input's header length serves for the output too, because both tables have the
            // same fields.
            EXPECT_EQ(outputs.back().substr(first, copied * length), live.substr(0, copied * length)) << driver;
        }
        // The files of the two drivers are compared whole, headers included, so the quick way of
        // copying may not leave a different record count or field description.
        EXPECT_EQ(outputs[0], outputs[1]);
    }
}

TEST_F(RunTest, AnOutputThatCannotBeOpenedStopsTheRunBeforeItsFirstRecord) {
    makeTable("in.dbf", {{"CODE", kCharacter, 4}}, {{"R1"}, {"R2"}, {"R3"}});
    makeTable("out.dbf", {{"CODE", kCharacter, 4}}, {});
    TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.dbf").c_str(), kDriver, AsciiOptions{},
                    false);
    // The job is made and linked while the output is still a proper table, so the failure belongs
    // to the run and not to the setting up.
    linkSameNames(job);
    // The output is taken away under the job: its name now names a folder.
    std::filesystem::remove(path("out.dbf"));
    std::filesystem::create_directory(path("out.dbf"));
    EXPECT_FALSE(run(job, "answer OK\nanswer OK\n"));
    const std::string failure = "message 0x1030 \"ReOpenDataFile\" \"ReOpenDataFile - Access denied\" -> OK\n";
    // Once, when the run first asks whether the output may be changed; it stops before the
    // questions and the meter.
    EXPECT_EQ(transcript_, failure);
}

// An input without records, a table or a text of its names line alone, is told of at Convert before
// any question, and the output keeps its records.
TEST_F(RunTest, AnInputWithoutRecordsIsToldOfBeforeAnyQuestion) {
    makeTable("none.dbf", {{"CODE", kCharacter, 4}}, {});
    writeFile(path("names.txt"), "CODE\r\n");
    AsciiOptions namesLine = delimited(',', '"');
    // With the first line taken as names, the text's single line is no record and the text is
    // empty, like the table.
    namesLine.firstLineNames = 1;
    makeTable("held.dbf", {{"CODE", kCharacter, 4}}, {{"KEPT"}});
    for (const auto& [input, library, options] :
         {std::tuple{"none.dbf", kDriver, AsciiOptions{}}, std::tuple{"names.txt", "", namesLine}}) {
        TransferJob job(path(input).c_str(), library, options, path("held.dbf").c_str(), kDriver, AsciiOptions{},
                        false);
        linkSameNames(job);
        EXPECT_TRUE(run(job, "answer OK\n")) << "every record there was went across";
        // The input is named by its full path. Nothing else is in the transcript: no erase
        // question, though the output holds a record, and no meter.
        EXPECT_EQ(transcript_, "message 0x2030 \"Fernwick For Windows!\" \"" + path(input) +
                                   " holds no records: there is nothing to transfer.\" -> OK\n");
    }
    EXPECT_EQ(tableRows("held.dbf"), (Rows{{"KEPT"}}));
    // A new text whose first line holds the names gets that line.
    {
        // The output is new here, so there is something to make even without records: the line of
        // names, which later programs need to know the fields.
        TransferJob job(path("none.dbf").c_str(), kDriver, AsciiOptions{}, path("names.csv").c_str(), "", namesLine,
                        false);
        linkSameNames(job);
        EXPECT_TRUE(run(job, "answer OK\n"));
    }
    EXPECT_EQ(readFile(path("names.csv")), "\"CODE\"\r\n");
}

TEST_F(RunTest, NumbersLoseNoDigit) {
    makeTable("in.dbf", {{"WIDE", numericType(0), 10}}, {{"1234"}, {"123456"}, {"7"}});
    // The same number goes into five places without decimals and into five with two, so a value
    // may fit one field and not the other.
    makeTable("out.dbf", {{"NARROW", numericType(0), 5}, {"CENTS", numericType(2), 5, 2}}, {});
    {
        TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.dbf").c_str(), kDriver,
                        AsciiOptions{}, false);
        job.addLink("WIDE", "NARROW", LinkKind::InputField);
        job.addLink("WIDE", "CENTS", LinkKind::InputField);
        EXPECT_TRUE(run(job, "answer OK\nanswer OK\n"));
    }
    // 1234.00 does not fit five places, but 1234 does, with no digit lost; 123456 fits neither
    // field.
    EXPECT_EQ(transcript_, kMeterDialog +
                               "meter \"Reconfiguring File\" 3\n"
                               "message 0x1030 \"Quillmox\" \"Values changed by this transfer:\\nNumbers too wide "
                               "for their fields, stored as the overflow mark (*): 2, in record 2.\" -> OK\n" +
                               std::string(kSuccessLine) + "meter-close 3\n");
    // 7 takes its two decimals, 1234 gives them up because 1234.00 needs seven places, and 123456
    // fills both fields with the mark. That makes a count of 2 in one record; 1234 is not
    // reported, as its value is unchanged.
    EXPECT_EQ(tableRows("out.dbf"), (Rows{{" 1234", " 1234"}, {"*****", "*****"}, {"    7", " 7.00"}}));
    if (haveDbfread()) {
        EXPECT_EQ(dbfreadRows("out.dbf"), (Rows{{"1234", "1234"}, {"", ""}, {"7", "7.0"}}));
    }
}

// A driver with the required functions alone gives and takes the same values: its texts are asked
// field by field, and its numbers read back to learn whether it stored the overflow mark.
TEST_F(RunTest, ADriverWithoutTheOptionalTextExportsCarriesTheSameValues) {
    makeTable("in.dbf", kPeople, kPeopleRows);
    // 1e10 fits the field as a text, but not as the number the driver stores: the driver stores the
    // overflow mark, and the run learns so from it or from the field read back.
    makeTable("wide.dbf", {{"WIDE", kCharacter, 10}}, {{"1234"}, {"1e10"}, {"7"}});
    struct Outcome {
        std::string text, transcript;
        Rows rows;
    };
    std::vector<Outcome> outcomes;
    for (const char* driver : {kDriver, VMQ_PLAIN}) {
        // The reference is good for this pass of the loop; the next emplace_back may move the
        // elements.
        Outcome& outcome = outcomes.emplace_back();
        std::filesystem::remove(path("out.txt"));
        std::filesystem::remove(path("narrow.dbf"));
        {
            TransferJob job(path("in.dbf").c_str(), driver, AsciiOptions{}, path("out.txt").c_str(), "",
                            delimited(',', '"'), false);
            linkSameNames(job);
            EXPECT_TRUE(run(job, "answer OK\n")) << driver;
        }
        outcome.text = readFile(path("out.txt"));
        makeTable("narrow.dbf", {{"NARROW", numericType(0), 5}, {"CENTS", numericType(2), 5, 2}}, {});
        {
            TransferJob job(path("wide.dbf").c_str(), driver, AsciiOptions{}, path("narrow.dbf").c_str(), driver,
                            AsciiOptions{}, false);
            job.addLink("WIDE", "NARROW", LinkKind::InputField);
            job.addLink("WIDE", "CENTS", LinkKind::InputField);
            EXPECT_TRUE(run(job, "answer OK\nanswer OK\n")) << driver;
        }
        outcome.transcript = transcript_;
        outcome.rows = tableRows("narrow.dbf");
    }
    // The first driver is checked against written-out values and the second against the first, so
    // the two cannot agree on a shared mistake.
    EXPECT_EQ(outcomes[0].text, "\"ABC\",\"12.00\",\"12/31/1993\",\"T\"\r\n\"Smith, J\",\"-3.50\",\"\",\"F\"\r\n");
    EXPECT_NE(outcomes[0].transcript.find("stored as the overflow mark (*): 2, in record 2."), std::string::npos)
        << outcomes[0].transcript;
    EXPECT_EQ(outcomes[1].text, outcomes[0].text);
    EXPECT_EQ(outcomes[1].transcript, outcomes[0].transcript);
    EXPECT_EQ(outcomes[1].rows, outcomes[0].rows);
}

TEST_F(RunTest, NumbersAreRoundedToTheirFieldsDecimalsBeforeTheirWidthIsJudged) {
    // 1234.5678 rounds to 1234.57 and fits 8 places. -12345.6789 would be -12345.68, which is 9,
    // so it gives up a decimal and becomes -12345.7, exactly 8. In the other field 12.25 becomes
    // 12.3, and 0.0000 loses nothing.
    makeTable("in.dbf", {{"AMOUNT", numericType(4), 12, 4}, {"TENTHS", numericType(4), 12, 4}},
              {{"1234.5678", "0.0000"}, {"-12345.6789", "12.25"}});
    makeTable("out.dbf", {{"AMOUNT", numericType(2), 8, 2}, {"TENTHS", numericType(1), 4, 1}}, {});
    {
        TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.dbf").c_str(), kDriver,
                        AsciiOptions{}, false);
        linkSameNames(job);
        EXPECT_TRUE(run(job, "answer OK\nanswer OK\n"));
    }
    EXPECT_EQ(tableRows("out.dbf"), (Rows{{" 1234.57", " 0.0"}, {"-12345.7", "12.3"}}));
    // A value is counted under one heading: AMOUNT of record 2 is in the second line alone, so the
    // first counts AMOUNT of record 1 and TENTHS of record 2.
    EXPECT_NE(transcript_.find("Numbers rounded to the field's decimals: 2, in records 1, 2.\\nNumbers too wide for "
                               "the field's decimals, written with fewer decimals: 1, in record 2."),
              std::string::npos)
        << transcript_;
}

TEST_F(RunTest, TheReportNamesTheInputsOwnRecordNumbers) {
    makeTable("in.dbf", {{"WIDE", numericType(0), 10}}, {{"1"}, {"22"}, {"333"}, {"4"}, {"555"}});
    // Record 2 is deleted, so the run carries records 1, 3, 4 and 5.
    std::string bytes = readFile(path("in.dbf"));
    const auto figure = [&bytes](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) |
                                        static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    // One record length past the header is the start of the second record, where its deletion mark
    // stands.
    bytes[figure(8) + figure(10)] = '*';
    writeFile(path("in.dbf"), bytes);
    makeTable("out.dbf", {{"NARROW", numericType(0), 2}}, {});
    {
        TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.dbf").c_str(), kDriver,
                        AsciiOptions{}, false);
        job.addLink("WIDE", "NARROW", LinkKind::InputField);
        EXPECT_TRUE(run(job, "answer OK\nanswer OK\n"));
    }
    // 333 and 555 do not fit two places. They are the second and fourth records carried, but a
    // user looking them up in the input needs 3 and 5.
    EXPECT_NE(transcript_.find("overflow mark (*): 2, in records 3, 5."), std::string::npos) << transcript_;
}

TEST_F(RunTest, NumbersIntoAFixedLengthText) {
    // Two fields, a numeric one of 3 and a character one of 2, both fed from the same number to
    // show how each treats what does not fit.
    writeFile(path("out.asf"), "N 3 NUM\r\nC 2 CHAR\r\n");
    makeTable("in.dbf", {{"WIDE", numericType(0), 10}}, {{"12"}, {"1234"}});
    {
        TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.txt").c_str(), "", fixedLength(),
                        false);
        job.addLink("WIDE", "N", LinkKind::InputField);
        job.addLink("WIDE", "C", LinkKind::InputField);
        EXPECT_TRUE(run(job, "answer OK\nanswer OK\n"));
    }
    // A character field cuts as it always did (the right-aligned digits are lost, and told); the
    // numeric one keeps its digits or shows the mark.
    EXPECT_EQ(readFile(path("out.txt")), " 12  \r\n***  \r\n");
    EXPECT_NE(transcript_.find("overflow mark (*): 1, in record 2.\\nValues cut to the length of their fields: 2, in "
                               "records 1, 2."),
              std::string::npos)
        << transcript_;
}

// Each case puts a value that fits next to one that the format may not be able to hold. The first
// must come through unchanged and the report must name record 2.
TEST_F(RunTest, ValuesATextCannotCarryAreWrittenAsItAllows) {
    struct Case {
        AsciiOptions options;
        const char* value;
        std::string written;
        std::string reported;  // the report's line, after its heading
    } cases[] = {
        {delimited(',', 0), "Smith, J", "fine\r\nSmith  J\r\n",
         "Values the output cannot hold as they are, written as its format allows: 1, in record 2."},
        {delimited(',', 0), "two\r\nlines", "fine\r\ntwo lines\r\n",
         "Values with line breaks the output cannot hold, written with blanks for them: 1, in record 2."},
        {delimited(',', '"'), "two\r\nlines", "\"fine\"\r\n\"two\r\nlines\"\r\n", ""},  // kept inside the delimiters
        {fixedLength(), "a\x1a", "fine        \r\na           \r\n",
         "Values the output cannot hold as they are, written as its format allows: 1, in record 2."},
    };
    writeFile(path("out.asf"), "FIELD 12 CHAR\r\n");
    for (const Case& c : cases) {
        std::filesystem::remove(path("in.dbf"));
        makeTable("in.dbf", {{"NAME", kCharacter, 12}}, {{"fine"}, {c.value}});
        writeFile(path("out.txt"), "old\r\n");
        {
            TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.txt").c_str(), "", c.options,
                            false);
            job.output().firstField();
            const std::string target = job.output().fieldName();
            job.addLink("NAME", target.c_str(), LinkKind::InputField);
            // A run that changes nothing shows no report, so its script has one answer fewer.
            EXPECT_TRUE(run(job, c.reported.empty() ? "answer YES\nanswer OK\n" : "answer YES\nanswer OK\nanswer OK\n"))
                << c.value;
            const std::string report = "Values changed by this transfer:\\n" + c.reported;
            // Both directions are checked: the report must be there when a change is expected and
            // missing when none is.
            EXPECT_EQ(transcript_.find(report) != std::string::npos, !c.reported.empty()) << transcript_;
        }
        EXPECT_EQ(readFile(path("out.txt")), c.written);
    }
}

TEST_F(RunTest, ADelimitedTextKeepsLongValuesWhole) {
    makeTable("in.dbf", {{"NAME", kCharacter, 20}}, {{"a much longer value"}});
    // The old line gives the text its two fields, the first with a longest value of just two
    // characters. In a delimited text that length is no limit.
    writeFile(path("out.txt"), "ab,c\r\n");
    {
        TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.txt").c_str(), "", delimited(',', 0),
                        false);
        job.output().firstField();
        job.addLink("NAME", job.output().fieldName().c_str(), LinkKind::InputField);
        // The field gets a second link and then loses the first, so the constant is what remains
        // to be written.
        job.addLink("a constant longer than the field", job.output().fieldName().c_str(), LinkKind::StaticText);
        job.removeLink("NAME", job.output().fieldName().c_str());
        EXPECT_TRUE(run(job, "answer NO\nanswer OK\n"));
    }
    // The field never given a value is written empty.
    EXPECT_EQ(readFile(path("out.txt")), "ab,c\r\na constant longer than the field,\r\n");
}

TEST_F(RunTest, FieldsWithoutALinkAreWrittenEmpty) {
    makeTable("in.dbf", {{"A", kCharacter, 3}}, {{"xyz"}, {"uvw"}});
    // The unlinked fields cover a number, a date, a logical value and a character field, as each
    // has its own way of being empty.
    makeTable("out.dbf",
              {{"A", kCharacter, 3},
               {"B", numericType(0), 4},
               {"C", kFieldDate, 8},
               {"D", kLogical, 1},
               {"E", kCharacter, 2}},
              {});
    {
        TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.dbf").c_str(), kDriver,
                        AsciiOptions{}, false);
        job.addLink("A", "A", LinkKind::InputField);
        EXPECT_TRUE(run(job, "answer OK\n"));
    }
    EXPECT_EQ(tableRows("out.dbf"), (Rows{{"xyz", "    ", "", " ", "  "}, {"uvw", "    ", "", " ", "  "}}));
    const std::string bytes = readFile(path("out.dbf"));
    const auto header =
        static_cast<std::size_t>(static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8);
    // A record is 19 bytes: the deletion mark, then 3, 4, 8, 1 and 2. The mark and the value take
    // 4, and the other 15 must be blanks, not zeros or bytes of the record before.
    EXPECT_EQ(bytes.substr(header, std::size_t{2} * 19), " xyz" + std::string(15, ' ') + " uvw" + std::string(15, ' '));
}

// A table whose texts are asked field by field (it has memos) gives each field's text for the
// record: a text output, which keeps each value where it is until the record is written, writes
// every memo as it is and none as another field's.
TEST_F(RunTest, EveryMemoOfARecordReachesATextOutputAsItself) {
    // The second record's first memo is empty. It must come out empty, and neither repeat the
    // first record's memo nor take the one beside it.
    makeTable("in.dbf", {{"CODE", kCharacter, 4}, {"FIRST", kFieldMemo, 10}, {"SECOND", kFieldMemo, 10}},
              {{"A1", "first memo", "second memo"}, {"B2", "", "only the second"}});
    {
        TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.txt").c_str(), "",
                        delimited(',', '"'), false);
        linkSameNames(job);
        EXPECT_TRUE(run(job, "answer OK\n"));
    }
    EXPECT_EQ(readFile(path("out.txt")),
              "\"A1\",\"first memo\",\"second memo\"\r\n\"B2\",\"\",\"only the second\"\r\n");
}

TEST_F(RunTest, AMemoIsWrittenToATextExactlyAsItIsStored) {
    // Its blanks, tabs and line ends around it are its text; a character value loses its blanks.
    makeTable("in.dbf", {{"CODE", kCharacter, 6}, {"NOTES", kFieldMemo, 10}}, {{"  A1", "\t\t.Set(x)\r\n  end  \r\n"}});
    // A line with two values, so the existing text has two fields to link to.
    writeFile(path("old.txt"), "\"X\",\"Y\"\r\n");
    for (const char* output : {"new.txt", "old.txt"}) {
        {
            TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path(output).c_str(), "",
                            delimited(',', '"'), false);
            if (std::string(output) == "new.txt") {
                linkSameNames(job);
            } else {
                // The existing text does not carry the table's names, so its fields are linked by
                // position.
                job.addLink("CODE", job.output().fieldNames()[0].c_str(), LinkKind::InputField);
                job.addLink("NOTES", job.output().fieldNames()[1].c_str(), LinkKind::InputField);
            }
            EXPECT_TRUE(run(job, std::string(output) == "new.txt" ? "answer OK\n" : "answer NO\nanswer OK\n"));
        }
        const std::string written = readFile(path(output));
        // Checking the end alone serves both outputs: the new text holds this record by itself,
        // the old one has its earlier line before it. The line break inside the delimiters is part
        // of the memo, the last one ends the record.
        EXPECT_TRUE(written.ends_with("\"A1\",\"\t\t.Set(x)\r\n  end  \r\n\"\r\n")) << output << ": " << written;
    }
}

TEST_F(RunTest, RoundTripThroughDelimitedText) {
    const std::vector<FieldShape> fields = {{"NAME", kCharacter, 10},        {"COUNT", numericType(0), 5},
                                            {"PRICE", numericType(2), 8, 2}, {"BORN", kFieldDate, 8},
                                            {"ACTIVE", kLogical, 1},         {"NOTE", kFieldMemo, 10}};
    // The memo's own quotation marks are the same character as the delimiter, and have to survive
    // being written and read again. The second record is empty throughout, and the third has a
    // memo as long as a character field can still take.
    const Rows rows = {{"Anna", "42", "-3.25", "19931231", "T", "a memo, with \"quotes\""},
                       {"", "", "", "", "", ""},
                       {"O'Neil, B", "-7", "1234.5", "20000229", "F", std::string(200, 'm')}};
    makeTable("original.dbf", fields, rows);
    {
        TransferJob job(path("original.dbf").c_str(), kDriver, AsciiOptions{}, path("middle.txt").c_str(), "",
                        delimited(',', '"'), false);
        linkSameNames(job);
        EXPECT_TRUE(run(job, "answer OK\n"));
    }
    {
        TransferJob job(path("middle.txt").c_str(), "", delimited(',', '"'), path("copy.dbf").c_str(), kDriver,
                        AsciiOptions{}, false);
        linkSameNames(job);
        EXPECT_TRUE(run(job, "answer OK\n"));
    }
    // Compared without blanks: the copy is made from a text, so its columns are as wide as their
    // longest values and do not align numbers to the right.
    const Rows original = trimmedRows(tableRows("original.dbf"));
    ASSERT_EQ(original.size(), 3u);
    // Makes sure that the long memo was read whole from the original, or a loss on both sides
    // would pass as equal.
    EXPECT_EQ(original[2][5], std::string(200, 'm'));
    EXPECT_EQ(trimmedRows(tableRows("copy.dbf")), original);
    if (haveDbfread()) {
        Rows copied = dbfreadRows("copy.dbf");
        ASSERT_EQ(copied.size(), 3u);
        // The date comes back as 12/31/1993 and not as 1993-12-31: in the copy it is a character
        // field, since a text says nothing of its fields' types.
        EXPECT_EQ(copied[0],
                  (std::vector<std::string>{"Anna", "42", "-3.25", "12/31/1993", "T", "a memo, with \"quotes\""}));
    }
}

}  // namespace

namespace {

TEST_F(RunTest, AFieldThatCannotBeFoundGivesNoOtherFieldsValue) {
    // A text side that does not find a name moves its cursor to its first field; the run must not
    // read or fill that one instead.
    writeFile(path("in.txt"), "first,second\r\n");
    writeFile(path("out.txt"), "");
    std::vector<std::string> names;
    {
        TransferJob job(path("in.txt").c_str(), "", delimited(',', 0), path("out.txt").c_str(), "", delimited(',', 0),
                        false);
        names = job.output().fieldNames();
        ASSERT_EQ(names.size(), 2u);
        // Each link has one good end and one that does not exist. If the first field stood in for
        // the missing name, the record would come out as second,first.
        job.addLink("NO SUCH FIELD", names[1].c_str(), LinkKind::InputField);
        job.addLink(names[1].c_str(), "NO SUCH FIELD", LinkKind::InputField);
        EXPECT_TRUE(run(job, "answer OK\n"));
    }
    // The record is still written, with both fields empty, so the separator remains and the count
    // of records stays right.
    EXPECT_EQ(readFile(path("out.txt")), ",\r\n");
}

}  // namespace
