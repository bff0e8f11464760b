// The table engine over xBase tables of other programs: their code page, a production index the
// driver must leave alone, Visual FoxPro tables emptied, and a header that counts records the file
// does not hold.
#include "table_fixture.h"

#include "quillmox/driver/value_notes.h"

#include <algorithm>
#include <filesystem>
#include <map>

namespace {

// Drives the real driver over small tables in each test's own folder. The helpers make a table and
// append to it, single bytes of the files are then changed by hand where a test needs another
// program's table, and a new DataTable opens the result. A table is closed before its files are
// compared or changed, so that the bytes seen are those on disk. Message boxes are answered from
// the script and compared through the transcript, while values the driver had to change arrive as
// notes counted by kind.
constexpr std::uint32_t kVisualFoxInteger = 0x49000002;  // the driver's I: the stored letter in bits 24-31
constexpr std::uint32_t kVisualFoxDateTime = 0x54000001;

// Counts notes by kind for a ValueNoteScope, which gets sink and a pointer to this object as its
// context. Looking up a kind that never came gives 0, so a test can check for absence with the
// same expression.
struct NoteCounts {
    std::map<std::int32_t, int> kinds;
    static void sink(void* context, std::int32_t kind) { ++static_cast<NoteCounts*>(context)->kinds[kind]; }
};

class XbaseVariantsTest : public TableTest {
protected:
    std::string file() const { return path("cust.dbf"); }
    // The code page must be set before structure writes the header. With the default of 0 the
    // table is made without naming one, which the code page test relies on when it expects 0.
    void makeTable(std::initializer_list<FieldDescriptor> fields, std::int32_t codePage = 0) {
        DataTable table(kDriverName, file().c_str(), false);
        table.setNewTableCodePage(codePage);
        structure(table, fields);
        table.setNewTableCodePage(0);
    }
    // Only NAME is filled. The table closes on return, so patch can follow at once.
    void appendNames(std::initializer_list<const char*> names) {
        DataTable table(kDriverName, file().c_str(), false);
        for (const char* name : names) {
            ASSERT_TRUE(put(table, "NAME", name));
            ASSERT_TRUE(table.appendRecord());
        }
    }
    // Rewrites the whole file with one byte changed. The offset must lie inside the file, as it is
    // not checked, and no table should be open on it meanwhile.
    void patch(std::size_t at, char value) {
        std::string bytes = readFile(file());
        bytes[at] = value;
        writeFile(file(), bytes);
    }
};

TEST_F(XbaseVariantsTest, AProductionIndexTableIsReadButNeverChanged) {
    startScriptSession(answers(2));
    makeTable({field("NAME", kFieldCharacter, 10), field("NOTES", kFieldMemo, 10)});
    appendNames({"ANNA"});
    // Byte 28 of the header is the flag that says a production index exists.
    patch(28, 0x01);
    writeFile(path("CUST.MDX"), "index");
    // Taken after the patch, so the comparison at the end covers the flag byte as well.
    const std::string table = readFile(file());
    const std::string memo = readFile(path("cust.dbt"));
    {
        DataTable cust(kDriverName, file().c_str(), false);
        ASSERT_TRUE(cust.firstRecord());
        EXPECT_EQ(get(cust, "NAME"), "ANNA      ");
        ASSERT_TRUE(put(cust, "NAME", "BERT"));
        // Both puts succeed although the table may not change: the refusal comes with the append.
        // The memo file's comparison below shows that the text did not reach the disk before it.
        ASSERT_TRUE(put(cust, "NOTES", "a memo that must not be written"));
        EXPECT_FALSE(cust.appendRecord());
        EXPECT_FALSE(cust.eraseAllRecords());
    }
    // The end both messages share, from after the table's path to the scripted answer.
    const std::string words = ": it keeps the production index CUST.MDX, which this program cannot bring up to date; "
                              "to keep the index right, the table was not changed\" -> OK\n";
    EXPECT_EQ(takeTranscript(), "message 0x1030 \"WriteRecord\" \"WriteRecord - " + file() + words +
                                    "message 0x1030 \"DeleteFile\" \"DeleteFile - " + file() + words);
    EXPECT_EQ(readFile(file()), table);
    EXPECT_EQ(readFile(path("cust.dbt")), memo);
}

TEST_F(XbaseVariantsTest, EmptyingAVisualFoxTableKeepsItsVersionTypesAndCodePage) {
    startScriptSession("");
    makeTable({field("NAME", kFieldCharacter, 10), field("COUNT", kVisualFoxInteger, 11),
               field("STAMP", kVisualFoxDateTime, 19), field("NOTES", kFieldMemo, 10)},
              850);
    appendNames({"ANNA", "BERT"});
    const std::string before = readFile(file());
    {
        DataTable cust(kDriverName, file().c_str(), false);
        EXPECT_EQ(cust.tableCodePage(), 850);
        ASSERT_TRUE(cust.eraseAllRecords());
        EXPECT_EQ(cust.recordCount(), 0u);
    }
    const std::string after = readFile(file());
    // The header's length is little-endian in bytes 8 and 9: 0xA8 and 0x01, for example, give 0xA8
    // + 0x100 = 424.
    const auto headerLength =
        static_cast<std::size_t>(static_cast<unsigned char>(before[8]) | static_cast<unsigned char>(before[9]) << 8);
    EXPECT_EQ(after[0], 0x30);
    // Byte 29 is the code page mark, 0x02 standing for 850.
    EXPECT_EQ(after[29], 0x02);
    // Compared from byte 32 on, where the field descriptors begin: the first 32 bytes hold the
    // record count, which emptying must change.
    EXPECT_EQ(after.substr(32, headerLength - 32), before.substr(32, headerLength - 32));
    DataTable cust(kDriverName, file().c_str(), false);
    ASSERT_TRUE(cust.selectField("COUNT"));
    EXPECT_EQ(cust.fieldType(), kVisualFoxInteger);
    EXPECT_EQ(takeTranscript(), "");
}

TEST_F(XbaseVariantsTest, TheCodePageComesFromTheHeaderElseFromACpgFile) {
    startScriptSession("");
    makeTable({field("NAME", kFieldCharacter, 10)});
    struct Case {
        char mark;
        const char* cpg;  // written beside the table, or null
        std::int32_t codePage;
    };
    // A mark in the header wins: 0x02 gives 850 although the .CPG says 1252. With a mark of 0 the
    // .CPG decides, with spaces, a line end or an ANSI prefix allowed, and a text that names no
    // code page gives 0.
    const Case cases[] = {{0x03, nullptr, 1252},   {0x02, "1252", 850}, {0, "UTF-8\n", 65001},
                          {0, " ANSI 1251", 1251}, {0, nullptr, 0},     {0, "nonsense", 0}};
    for (const Case& c : cases) {
        patch(29, c.mark);
        // Without this the .CPG of the case before would still lie there for a case that has none.
        // Removing a file that is not there does no harm.
        std::remove(path("CUST.CPG").c_str());
        if (c.cpg)
            writeFile(path("CUST.CPG"), c.cpg);
        DataTable cust(kDriverName, file().c_str(), false);
        EXPECT_EQ(cust.tableCodePage(), c.codePage) << c.cpg;
    }
}

TEST_F(XbaseVariantsTest, AHeaderCountingMissingRecordsIsToldAndReadAsFarAsTheFileGoes) {
    startScriptSession(answers(1));
    makeTable({field("NAME", kFieldCharacter, 10)});
    appendNames({"ANNA", "BERT"});
    // Byte 4 is the lowest of the little-endian record count, so the count goes from 2 to 5 while
    // the file keeps its two records.
    patch(4, 5);
    DataTable cust(kDriverName, file().c_str(), false);
    EXPECT_EQ(cust.recordCount(), 2u);
    EXPECT_EQ(takeTranscript(), "message 0x1030 \"ReadHeader\" \"ReadHeader - " + file() +
                                    ": its header counts 5 records, but the file holds only 2 records; those are "
                                    "read\" -> OK\n");
}

TEST_F(XbaseVariantsTest, ValuesTheDriverCannotStoreAsGivenAreNoted) {
    startScriptSession("");
    makeTable(
        {field("NAME", kFieldCharacter, 10), field("AMOUNT", kFieldNumeric, 10, 2), field("BORN", kFieldDate, 8)});
    struct Case {
        const char* amount;
        const char* born;
        const char* amountStored;
        std::int32_t note;  // 0 for none
    };
    const Case cases[] = {
        {"0.125", "19940704", "      0.13", kValueRounded},  // rounded half away from zero, as the field holds it
        {"1,234.56", "19940704", "          ", kValueNoNumber},
        {"abc", "19940704", "          ", kValueNoNumber},
        {"7", "19950230", "      7.00", kValueNoDate},  // an impossible date is never stored
    };
    DataTable cust(kDriverName, file().c_str(), false);
    for (const Case& c : cases) {
        NoteCounts notes;
        // Declared after notes, so it ends first and the sink never gets a pointer to counts
        // already gone.
        const ValueNoteScope scope(NoteCounts::sink, &notes);
        // A value that cannot be stored does not fail the put: the field is left blank or rounded,
        // and only the note tells of it.
        ASSERT_TRUE(put(cust, "AMOUNT", c.amount));
        ASSERT_TRUE(put(cust, "BORN", c.born));
        ASSERT_TRUE(cust.appendRecord());
        EXPECT_EQ(get(cust, "AMOUNT"), c.amountStored) << c.amount;
        EXPECT_EQ(get(cust, "BORN"), c.note == kValueNoDate ? "" : "07/04/1994") << c.born;
        int noted = 0;
        for (const auto& [kind, count] : notes.kinds)
            noted += count;
        // The total and the count of the expected kind together prove that no other kind was
        // noted, neither in storing nor in reading back.
        EXPECT_EQ(noted, c.note == 0 ? 0 : 1) << c.amount;
        if (c.note != 0) {
            EXPECT_EQ(notes.kinds[c.note], 1) << c.amount;
        }
    }
}

TEST_F(XbaseVariantsTest, AMemoOfAnyLengthIsReadAndWrittenWhole) {
    startScriptSession("");
    std::string longText;
    // Numbered lines make a lost, repeated or misplaced piece of the memo show in the comparison,
    // which a run of one letter would hide.
    for (int i = 0; longText.size() < 100000; ++i)
        longText += "line " + std::to_string(i) + "\r\n";
    longText.resize(100000);
    for (bool fox : {false, true}) {
        SCOPED_TRACE(fox ? "FoxPro" : "dBASE III");
        // Starts from an empty folder, or the second round would find the first round's table and
        // memo file.
        std::filesystem::remove_all(folder_.path());
        std::filesystem::create_directory(folder_.path());
        if (fox) {
            std::string header(512, '\0');  // a FoxPro memo file of 64-byte blocks makes a FoxPro table
            // The next free block, big-endian in bytes 0 to 3: 8 blocks of 64 bytes are the 512 of
            // this header. The block size stands in bytes 6 and 7.
            header[3] = 8;
            header[7] = 64;
            writeFile(path("cust.fpt"), header);
        }
        makeTable({field("NAME", kFieldCharacter, 10), field("NOTES", kFieldMemo, 10)});
        NoteCounts notes;
        // Covers the writing and the reading back, so the one lost byte must be noted once over
        // both.
        const ValueNoteScope scope(NoteCounts::sink, &notes);
        {
            DataTable cust(kDriverName, file().c_str(), false);
            ASSERT_TRUE(put(cust, "NAME", "LONG"));
            ASSERT_TRUE(put(cust, "NOTES", longText.c_str()));
            ASSERT_TRUE(cust.appendRecord());
            ASSERT_TRUE(put(cust, "NAME", "SHORT"));
            ASSERT_TRUE(put(cust, "NOTES", "short \x1A end"));
            ASSERT_TRUE(cust.appendRecord());
        }
        DataTable cust(kDriverName, file().c_str(), false);
        ASSERT_TRUE(cust.firstRecord());
        EXPECT_EQ(get(cust, "NOTES"), longText);
        ASSERT_TRUE(cust.nextRecord());
        // dBASE III ends a memo at 0x1A, so it cannot keep one: the byte is left out and noted.
        EXPECT_EQ(get(cust, "NOTES"), fox ? "short \x1A end" : "short  end");
        EXPECT_EQ(notes.kinds[kValueMemoBytesLost], fox ? 0 : 1);
        EXPECT_EQ(notes.kinds[kValueCut], 0);
    }
    EXPECT_EQ(takeTranscript(), "");
}

}  // namespace

// What a memo file claims never decides how much a read takes: a dBASE III memo whose end mark never
// comes and a FoxPro memo whose length claims a gigabyte (both in a gigabyte of file, 20 MB of text
// and the rest sparse) are read as far as the longest memo read, and noted as cut.
TEST_F(XbaseVariantsTest, AMemoWithoutItsEndIsReadNoFurtherThanTheLongestMemo) {
    startScriptSession("");
    constexpr std::uint64_t kGigabyte = std::uint64_t{1} << 30;
    constexpr std::size_t kLongestMemo = std::size_t{16} * 1024 * 1024;
    for (bool fox : {false, true}) {
        SCOPED_TRACE(fox ? "FoxPro" : "dBASE III");
        std::filesystem::remove_all(folder_.path());
        std::filesystem::create_directory(folder_.path());
        if (fox) {
            std::string header(512, '\0');
            header[3] = 8;
            header[7] = 64;
            writeFile(path("cust.fpt"), header);
        }
        makeTable({field("NOTES", kFieldMemo, 10)});
        std::string memoName;
        {
            DataTable cust(kDriverName, file().c_str(), false);
            // Asked of the table, as the memo file is a .fpt in one round and a .dbt in the other.
            memoName = cust.memoFileName();
            ASSERT_TRUE(put(cust, "NOTES", "start"));
            ASSERT_TRUE(cust.appendRecord());
        }
        std::string memo = readFile(memoName);
        if (fox)
            memo.replace(512 + 4, 4, "\x40\x00\x00\x00", 4);  // a length of a gigabyte, within the file
        // Cuts the file right behind "start", at byte 517, or 525 where FoxPro's 8-byte block
        // header comes first. That drops the end mark, so the fill that follows joins the memo's
        // text.
        memo.resize(512 + (fox ? 8 : 0) + 5);
        // 20 MB is more than the 16 MB limit, so the read ends within the x's. Reaching the zeros
        // of the sparse part would end the text in get too early.
        memo.resize(std::size_t{20} * 1024 * 1024, 'x');  // no end mark
        writeFile(memoName, memo);
        // The extra 4096 bytes leave room for the file header and block header, so the claimed
        // gigabyte ends inside the file and the length cannot be refused as running past its end.
        std::filesystem::resize_file(memoName, kGigabyte + 4096);
        NoteCounts notes;
        const ValueNoteScope scope(NoteCounts::sink, &notes);
        DataTable cust(kDriverName, file().c_str(), false);
        ASSERT_TRUE(cust.firstRecord());
        const std::string text = get(cust, "NOTES");
        EXPECT_EQ(text.size(), kLongestMemo);
        EXPECT_EQ(text.substr(0, 5), "start");
        EXPECT_EQ(notes.kinds[kValueCutAtLimit], 1) << "cut at the program's limit, not to a field's length";
    }
    EXPECT_EQ(takeTranscript(), "");
}

// Yes empties a FoxPro table's memo file where it is, keeping its kind and its block size, and the
// table keeps reading its memos from it: no .DBT appears.
TEST_F(XbaseVariantsTest, EmptyingAFoxProTableKeepsItsMemoFileAndItsBlockSize) {
    startScriptSession("");
    std::string header(512, '\0');  // a FoxPro memo file of 128-byte blocks makes a FoxPro table
    // 4 blocks of 128 bytes again make up the 512-byte header.
    header[3] = 4;
    header[7] = static_cast<char>(128);
    writeFile(path("cust.fpt"), header);
    makeTable({field("NAME", kFieldCharacter, 10), field("NOTES", kFieldMemo, 10)});
    {
        DataTable cust(kDriverName, file().c_str(), false);
        ASSERT_TRUE(put(cust, "NAME", "OLD") && put(cust, "NOTES", "an old memo") && cust.appendRecord());
    }
    {
        DataTable cust(kDriverName, file().c_str(), false);
        ASSERT_TRUE(cust.eraseAllRecords());
        // Appended through the same open table, which must go on with the emptied memo file
        // without being opened again.
        ASSERT_TRUE(put(cust, "NAME", "NEW") && put(cust, "NOTES", "a new memo") && cust.appendRecord());
    }
    EXPECT_FALSE(std::filesystem::exists(path("cust.dbt")));
    const std::string memo = readFile(path("cust.fpt"));
    // The block size is big-endian, unlike the numbers in the table's own header.
    EXPECT_EQ(static_cast<unsigned char>(memo[6]) << 8 | static_cast<unsigned char>(memo[7]), 128) << "its block size";
    // 0xF5 is the version byte of a FoxPro table with a memo file, so emptying kept the table's
    // kind too.
    EXPECT_EQ(static_cast<unsigned char>(readFile(file())[0]), 0xF5);
    DataTable cust(kDriverName, file().c_str(), false);
    ASSERT_TRUE(cust.firstRecord());
    EXPECT_EQ(get(cust, "NOTES"), "a new memo");
    EXPECT_EQ(takeTranscript(), "");
}
