// Runs that do not get to their end: stopped inside each of their writes in turn (the file layer's
// fault point), the output's header never counts a record that is not whole and the records it
// counts are the input's first ones, memo texts included; an input table or text file cut short by
// another program during the run, or an output table taken away, is named, and the run does not say
// it succeeded.
#include "platform/file/write_fault.h"
#include "tests/quillmox/transfer/transfer_fixture.h"
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <functional>
#include <optional>

namespace {

constexpr int kRecords = 1200;  // memo blocks enough for several write-backs

std::uint32_t headerCount(const std::string& bytes) {
    std::uint32_t count = 0;
    for (std::size_t i = 0; i < 4; ++i)
        count |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[4 + i])) << (8 * i);
    return count;
}

TEST_F(TransferTest, ARunStoppedInsideAnyWriteLeavesAWholeOutput) {
    Rows rows;
    for (int n = 1; n <= kRecords; ++n)
        rows.push_back({"name " + std::to_string(n), "the memo of record " + std::to_string(n)});
    makeTable("in.dbf", {{"NAME", kCharacter, 16}, {"NOTE", kFieldMemo, 10}}, rows);
    const Rows input = tableRows("in.dbf");
    int stops = 0;
    for (std::uint64_t nth = 1;; ++nth) {
        std::filesystem::remove(path("out.dbf"));
        std::filesystem::remove(path("out.dbt"));
        const int code = exitOfChild([&] {
            TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.dbf").c_str(), kDriver,
                            AsciiOptions{}, false);
            linkSameNames(job);
            armWriteFault(nth, WriteFaultAction::Stop, 0, 5);
            return run(job, "answer OK\n") ? 0 : 1;
        });
        if (code != kWriteFaultExitCode) {
            ASSERT_EQ(code, 0) << "write " << nth;
            EXPECT_EQ(tableRows("out.dbf"), input);
            break;
        }
        ++stops;
        // The records the header counts, and after them the whole ones a stop left before the end
        // mark, which every reader takes in.
        const std::uint32_t counted = headerCount(readFile(path("out.dbf")));
        const Rows output = tableRows("out.dbf");
        ASSERT_GE(output.size(), counted) << "write " << nth;
        EXPECT_TRUE(std::equal(output.begin(), output.end(), input.begin())) << "write " << nth;
    }
    EXPECT_GE(stops, 8);
}

// The input cut short while the run reads it, a table or a text file, past the part read so far.
TEST_F(TransferTest, AnInputCutShortDuringTheRunIsNamedAndTheRunDoesNotSucceed) {
    constexpr std::uint32_t kMany = 30000;  // several read blocks
    {
        DataTable made(kDriver, path("in.dbf").c_str(), false);
        FieldDescriptor name{};
        name.name = const_cast<char*>("NAME");
        name.picture = const_cast<char*>("");
        name.type = kCharacter;
        name.length = 12;
        ASSERT_TRUE(made.addField(name) && made.writeHeader());
    }
    {
        DataTable table(kDriver, path("in.dbf").c_str(), false);
        ASSERT_TRUE(table.holdFiles(true));
        for (std::uint32_t n = 1; n <= kMany; ++n)
            ASSERT_TRUE(table.selectField("NAME") && table.putFieldText(std::to_string(n).c_str()) &&
                        table.appendRecord());
        ASSERT_TRUE(table.releaseFiles());
    }
    std::string lines;
    for (std::uint32_t n = 1; n <= kMany; ++n)
        lines += std::to_string(n) + "\r\n";
    writeFile(path("in.txt"), lines);
    struct Case {
        const char* input;
        const char* library;
        AsciiOptions options;
        off_t cut;
        const char* told;
    } cases[] = {
        {"in.dbf", kDriver, AsciiOptions{}, 200000,
         " was deleted, replaced or cut short by another program during the run"},
        {"in.txt", "", delimited(',', 0), 100000,
         " was cut short by another program after it was opened; the records that stood past the cut have not "
         "been copied."},
    };
    for (const Case& c : cases) {
        const std::string input = path(c.input);
        otherProgram = [&] { ASSERT_EQ(truncate(input.c_str(), c.cut), 0); };
        std::filesystem::remove(path("out.dbf"));
        TransferJob job(input.c_str(), c.library, c.options, path("out.dbf").c_str(), kDriver, AsciiOptions{}, false);
        linkSameNames(job);
        std::string transcript;
        EXPECT_FALSE(runWhileAnotherProgramActs(job, "answer OK\nanswer OK\n", transcript)) << c.input;
        EXPECT_NE(transcript.find(input + c.told), std::string::npos) << transcript;
        EXPECT_EQ(transcript.find("Reconfigure Successful"), std::string::npos) << transcript;
        const Rows copied = tableRows("out.dbf");
        EXPECT_GT(copied.size(), 0u) << c.input;
        EXPECT_LT(copied.size(), kMany) << c.input;
    }
}

// The output table's data or memo file deleted, cut short or replaced while the run writes it: the
// run names that file and does not say it succeeded, and writes nothing more into it: not into a
// file no name leads to, not zeros where it was cut, not over the file put in its place.
TEST_F(TransferTest, AnOutputTakenAwayDuringTheRunIsNamedAndTheRunDoesNotSucceed) {
    Rows rows;
    for (int n = 1; n <= kRecords; ++n)
        rows.push_back({"name " + std::to_string(n), "the memo of record " + std::to_string(n)});
    makeTable("in.dbf", {{"NAME", kCharacter, 16}, {"NOTE", kFieldMemo, 10}}, rows);
    const std::string data = path("out.dbf"), memo = path("out.dbt"), other = "another program's file";
    struct Case {
        const char* why;
        std::string named;
        std::function<void()> change;
        std::optional<std::string> left;  // what stands under the name afterwards, when anything does
    } cases[] = {
        {"data file deleted", data, [&] { std::filesystem::remove(data); }, std::nullopt},
        {"memo file deleted", memo, [&] { std::filesystem::remove(memo); }, std::nullopt},
        {"data file emptied", data, [&] { ASSERT_EQ(truncate(data.c_str(), 0), 0); }, ""},
        {"data file replaced", data,
         [&] {
             writeFile(path("other"), other);
             ASSERT_EQ(std::rename(path("other").c_str(), data.c_str()), 0);
         },
         other},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(data);
        std::filesystem::remove(memo);
        otherProgram = c.change;
        std::string transcript;
        {
            TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, data.c_str(), kDriver, AsciiOptions{},
                            false);
            linkSameNames(job);
            EXPECT_FALSE(runWhileAnotherProgramActs(job, "answer OK\nanswer OK\n", transcript)) << c.why;
        }
        EXPECT_NE(
            transcript.find("\"" + c.named + " was deleted, replaced or cut short by another program during the run\""),
            std::string::npos)
            << c.why << "\n"
            << transcript;
        EXPECT_EQ(transcript.find("Reconfigure Successful"), std::string::npos) << c.why << "\n" << transcript;
        if (c.left) {
            EXPECT_EQ(readFile(c.named), *c.left) << c.why;
        } else {
            EXPECT_FALSE(std::filesystem::exists(c.named)) << c.why;
        }
    }
}

}  // namespace

// Another program that adds a record to the output table while the run writes it (not asking for the
// run's lock): the run names the file it changed, writes nothing over the change, and does not say
// it succeeded; the table holds the other program's record with its memo.
TEST_F(TransferTest, AnOutputAnotherProgramChangesDuringTheRunIsNamedAndItsChangeKept) {
    Rows rows;
    for (int n = 1; n <= kRecords; ++n)
        rows.push_back({"name " + std::to_string(n), "the memo of record " + std::to_string(n)});
    makeTable("in.dbf", {{"NAME", kCharacter, 16}, {"NOTE", kFieldMemo, 10}}, rows);
    const std::string data = path("out.dbf");
    otherProgram = [&] {
        DataTable other(kDriver, data.c_str(), false);
        ASSERT_TRUE(other.selectField("NAME") && other.putFieldText("another's"));
        ASSERT_TRUE(other.selectField("NOTE") && other.putFieldText("another program's memo"));
        ASSERT_TRUE(other.appendRecord());
    };
    std::string transcript;
    {
        TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, data.c_str(), kDriver, AsciiOptions{}, false);
        linkSameNames(job);
        EXPECT_FALSE(runWhileAnotherProgramActs(job, "answer OK\nanswer OK\n", transcript));
    }
    const std::string told = " was changed by another program during the run; the run did not write over its changes\"";
    EXPECT_TRUE(transcript.find("\"" + data + told) != std::string::npos ||
                transcript.find("\"" + path("out.dbt") + told) != std::string::npos)
        << transcript;
    EXPECT_EQ(transcript.find("Reconfigure Successful"), std::string::npos) << transcript;
    EXPECT_EQ(tableRows("out.dbf"), (Rows{{"another's       ", "another program's memo"}}));
}

namespace {

// A text input that bears the name of the output's key file (b.1 beside a keyed b.dbf): the output
// is not changed and the input is not written over, the run says why and does not succeed. (A key
// file's name that holds another program's file is refused as well when it is no input:
// KeyTest.AnotherProgramsFileUnderAKeyFilesNameIsLeftAlone.)
TEST_F(TransferTest, AnInputUnderTheOutputsKeyFileNameIsNeitherWrittenOverNorTakenIn) {
    {
        DataTable made(kDriver, path("b.dbf").c_str(), false);
        FieldDescriptor code{};
        code.name = const_cast<char*>("FIELD_1");
        code.picture = const_cast<char*>("");
        code.type = kCharacter;
        code.length = 8;
        code.keyFlag = 1;
        ASSERT_TRUE(made.addField(code) && made.writeHeader());
    }
    const std::string input = "first\r\nsecond\r\n";
    writeFile(path("b.1"), input);
    {
        TransferJob job(path("b.1").c_str(), "", delimited(',', '\0'), path("b.dbf").c_str(), kDriver, AsciiOptions{},
                        true);
        linkSameNames(job);
        EXPECT_FALSE(run(job, "answer OK\n"));
    }
    EXPECT_NE(transcript_.find("The output's file " + path("b.1") + " is the input's file " + path("b.1")),
              std::string::npos)
        << transcript_;
    EXPECT_EQ(readFile(path("b.1")), input);
    EXPECT_TRUE(tableRows("b.dbf").empty());
}

}  // namespace

namespace {

class TextOutputTest : public TransferTest {
protected:
    void SetUp() override {
        Rows rows;
        for (int n = 1; n <= 5; ++n)
            rows.push_back({"new " + std::to_string(n)});
        makeTable("in.dbf", {{"NAME", kCharacter, 8}}, rows);
        writeFile(path("out.csv"), kOld);
    }
    static constexpr const char* kOld = "\"old 1\"\r\n\"old 2\"\r\n";
    static std::string newLines(int from, int to) {
        std::string lines;
        for (int n = from; n <= to; ++n)
            lines += "\"new " + std::to_string(n) + "\"\r\n";
        return lines;
    }
    TransferJob textJob() {
        return TransferJob(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.csv").c_str(), "",
                           delimited(',', '"'), false);
    }
    static void linkTheName(TransferJob& job) {
        job.addLink("NAME", job.output().fieldNames().front().c_str(), LinkKind::InputField);
    }
};

// Another run puts a new file in the output's place after this job opened it and before it runs: the
// run locks the file under the name, reads it from there, and its records go after the other run's,
// which stay.
TEST_F(TextOutputTest, ARunAfterAnotherReplacedTheFileAddsToTheNewFile) {
    TransferJob job = textJob();
    linkTheName(job);
    const std::string other = std::string(kOld) + "\"other 1\"\r\n";
    writeFile(path("replacement"), other);
    ASSERT_EQ(std::rename(path("replacement").c_str(), path("out.csv").c_str()), 0);
    EXPECT_TRUE(run(job, "answer NO\nanswer OK\n")) << transcript_;
    EXPECT_EQ(readFile(path("out.csv")), other + newLines(1, 5));
}

// Convert again after a Cancel: the text now holds the cancelled run's records, and the user is
// asked about them as about a table's.
TEST_F(TextOutputTest, ConvertAgainAfterACancelAsksAboutTheRecordsTheTextNowHolds) {
    writeFile(path("out.csv"), "");
    TransferJob job = textJob();
    linkTheName(job);
    EXPECT_FALSE(run(job, "meter-cancel 2\nanswer OK\n"));
    EXPECT_NE(transcript_.find("\"Cancelled: 2 of 5 records written to " + path("out.csv") + "; they are kept.\""),
              std::string::npos)
        << transcript_;
    EXPECT_EQ(readFile(path("out.csv")), newLines(1, 2));
    EXPECT_TRUE(run(job, "answer YES\nanswer OK\n"));
    EXPECT_NE(transcript_.find(kEraseQuestion), std::string::npos) << transcript_;
    EXPECT_EQ(readFile(path("out.csv")), newLines(1, 5));
}

// Ctrl+C during a run that replaces a text output: the old text stays as it was, the new records are
// never put in its place, and the user is told so.
TEST_F(TextOutputTest, AnInterruptWhileReplacingLeavesTheTextAsItWas) {
    TransferJob job = textJob();
    linkTheName(job);
    otherProgram = [] { interruptRun(); };
    std::string transcript;
    EXPECT_FALSE(runWhileAnotherProgramActs(job, "answer YES\nmeter-cancel 3\nanswer OK\n", transcript));
    EXPECT_NE(transcript.find("\"Cancelled: " + path("out.csv") + " is left as it was.\""), std::string::npos)
        << transcript;
    EXPECT_EQ(readFile(path("out.csv")), kOld);
}

// Another program adds a line to the text output while the run goes on: the run does not put its
// new content in place of it, names the file and does not succeed.
TEST_F(TextOutputTest, ATextAnotherProgramChangesDuringTheRunKeepsItsChange) {
    TransferJob job = textJob();
    linkTheName(job);
    const std::string changed = std::string(kOld) + "\"another's\"\r\n";
    otherProgram = [&] { writeFile(path("out.csv"), changed); };
    std::string transcript;
    EXPECT_FALSE(runWhileAnotherProgramActs(job, "answer NO\nanswer OK\n", transcript));
    EXPECT_NE(transcript.find(path("out.csv") +
                              " was changed by another program during the run; the run did not write over its changes"),
              std::string::npos)
        << transcript;
    EXPECT_EQ(transcript.find("Reconfigure Successful"), std::string::npos) << transcript;
    EXPECT_EQ(readFile(path("out.csv")), changed);
}

}  // namespace

namespace {

// The output's memo file is the input's under another name (a symbolic link, a hard link): Yes would
// empty the input's memos. The run names the two and writes nothing.
TEST_F(TransferTest, AnOutputThatSharesAFileWithTheInputIsRefused) {
    for (const bool hard : {false, true}) {
        SCOPED_TRACE(hard ? "hard link" : "symbolic link");
        std::filesystem::remove_all(folder_.path());
        std::filesystem::create_directories(folder_.path());
        makeTable("in.dbf", {{"NAME", kCharacter, 8}, {"NOTE", kFieldMemo, 10}}, {{"one", "the input's memo"}});
        makeTable("out.dbf", {{"NAME", kCharacter, 8}, {"NOTE", kFieldMemo, 10}}, {{"old", "an old memo"}});
        std::filesystem::remove(path("out.dbt"));
        if (hard)
            std::filesystem::create_hard_link(path("in.dbt"), path("out.dbt"));
        else
            std::filesystem::create_symlink(path("in.dbt"), path("out.dbt"));
        const std::string memos = readFile(path("in.dbt"));
        {
            TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.dbf").c_str(), kDriver,
                            AsciiOptions{}, false);
            linkSameNames(job);
            EXPECT_FALSE(run(job, "answer OK\n"));
        }
        EXPECT_NE(transcript_.find("The output's file " + path("out.dbt") + " is the input's file " + path("in.dbt") +
                                   "; writing it would change the input. Nothing has been written."),
                  std::string::npos)
            << transcript_;
        EXPECT_EQ(readFile(path("in.dbt")), memos);
        EXPECT_EQ(tableRows("in.dbf"), (Rows{{"one     ", "the input's memo"}}));
    }
}

}  // namespace

namespace {

// Another program that locks the output's memo file, as one that writes it does: the run names that
// file and writes nothing, the whole table being locked before anything of it is read for writing.
TEST_F(TransferTest, AnOutputWhoseMemoFileAnotherProgramWritesIsLeftAlone) {
    makeTable("in.dbf", {{"NAME", kCharacter, 8}, {"NOTE", kFieldMemo, 10}}, {{"new", "a new memo"}});
    makeTable("out.dbf", {{"NAME", kCharacter, 8}, {"NOTE", kFieldMemo, 10}}, {{"old", "an old memo"}});
    AnotherProgramsWriteLock writer(path("out.dbt"));
    ASSERT_TRUE(writer.held());
    const std::string before = readFile(path("out.dbf")) + readFile(path("out.dbt"));
    {
        TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.dbf").c_str(), kDriver,
                        AsciiOptions{}, false);
        linkSameNames(job);
        EXPECT_FALSE(run(job, "answer OK\n"));
    }
    writer.release();
    EXPECT_NE(transcript_.find("The file " + path("out.dbt") + " is in use by another program."), std::string::npos)
        << transcript_;
    EXPECT_EQ(readFile(path("out.dbf")) + readFile(path("out.dbt")), before);
}

}  // namespace

namespace {

// The output's memo file name holding another program's file (a text, a picture): a new output made
// beside it, one that holds records, and one whose memo file another program replaced after it was
// opened, leave that file as it was; the run names it, asks nothing and does not succeed.
TEST_F(TransferTest, AnotherProgramsFileUnderTheOutputsMemoFileNameIsLeftAlone) {
    std::string text;
    while (text.size() < 2000)
        text += "another program's line of text\r\n";
    const std::string picture = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(700, '\x07');
    struct Case {
        const char* why;
        bool outputHoldsRecords;
        bool afterOpening;
        std::string other;
    } cases[] = {{"new output, a text", false, false, text},
                 {"new output, a picture", false, false, picture},
                 {"output holding records, a text", true, false, text},
                 {"replaced after the output was opened", true, true, text}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::filesystem::remove_all(folder_.path());
        std::filesystem::create_directory(folder_.path());
        makeTable("in.dbf", {{"NAME", kCharacter, 8}, {"NOTE", kFieldMemo, 10}}, {{"new", "a new memo"}});
        if (c.outputHoldsRecords)
            makeTable("out.dbf", {{"NAME", kCharacter, 8}, {"NOTE", kFieldMemo, 10}}, {{"old", "an old memo"}});
        if (!c.afterOpening)
            writeFile(path("out.dbt"), c.other);
        {
            // Opened, the output's memo file is named as one that is not.
            startScriptSession("answer OK\nanswer OK\n");
            TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.dbf").c_str(), kDriver,
                            AsciiOptions{}, false);
            EXPECT_EQ(takeTranscript().find(path("out.dbt") + ": it is not a memo file") != std::string::npos,
                      !c.afterOpening);
            endScriptSession();
            if (c.afterOpening)
                writeFile(path("out.dbt"), c.other);
            linkSameNames(job);
            EXPECT_FALSE(run(job, "answer OK\n"));
        }
        EXPECT_EQ(readFile(path("out.dbt")), c.other);
        EXPECT_NE(transcript_.find(path("out.dbt") + " is not a memo file that holds together"), std::string::npos)
            << transcript_;
        EXPECT_EQ(transcript_.find("Reconfigure Successful"), std::string::npos) << transcript_;
    }
}

}  // namespace
