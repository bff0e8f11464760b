// Records of a table over the xBase driver: appending, walking, memos, updates, erasing.
#include "table_fixture.h"

#include "platform/file/write_fault.h"
#include "tests/support/child_process.h"
#include "tests/support/peer_command.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// Tables are built on disk by one object and mostly checked through another, so that what is
// tested is the files and not what an object still remembers. All of them are opened without key
// files, so a walk follows the order of the records in the file. Several tests go past the engine
// and change the bytes, names, links or modes of the data and memo files, then look at how the
// engine takes it. Messages to the user are answered by the session script and read back from the
// transcript.
class RecordTest : public TableTest {
protected:
    // A table of NAME C 10, AMOUNT N 8.2, NOTES M with one record per name.
    void makeTable(std::initializer_list<const char*> names) {
        {
            DataTable table(kDriverName, file().c_str(), false);
            structure(table, {field("NAME", kFieldCharacter, 10), field("AMOUNT", kFieldNumeric, 8, 2),
                              field("NOTES", kFieldMemo, 10)});
        }
        DataTable table(kDriverName, file().c_str(), false);
        // Each memo text carries its record's name, so a memo attached to the wrong record shows
        // up when it is read back.
        for (const char* name : names) {
            ASSERT_TRUE(put(table, "NAME", name));
            ASSERT_TRUE(put(table, "AMOUNT", "12.5"));
            ASSERT_TRUE(put(table, "NOTES", (std::string("memo of ") + name).c_str()));
            ASSERT_TRUE(table.appendRecord());
        }
    }
    std::string file() const { return path("rec.dbf"); }

    // Marks records deleted in the file, with the xBase mark at the start of each record.
    void markDeleted(std::initializer_list<int> numbers) {
        std::string bytes = readFile(file());
        // Header length and record length are two-byte numbers, low byte first; the shift binds
        // tighter than the or. The casts to unsigned char matter where char is signed, as a byte
        // from 0x80 up would otherwise fill the upper bits.
        const auto headerLength =
            static_cast<std::size_t>(static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8);
        const auto recordLength = static_cast<std::size_t>(static_cast<unsigned char>(bytes[10]) |
                                                           static_cast<unsigned char>(bytes[11]) << 8);
        // Record numbers count from 1. A record is 29 bytes here, the mark plus 10, 8 and 10, so
        // the mark of record 4 is 87 bytes after the header. The record's other bytes stay, as
        // does the count in the header.
        for (int number : numbers)
            bytes[headerLength + static_cast<std::size_t>(number - 1) * recordLength] = '*';
        writeFile(file(), bytes);
    }
};

TEST_F(RecordTest, AppendedRecordsReadBackWithTheirOwnMemos) {
    startScriptSession("");
    makeTable({"ANNA", "BERT"});
    DataTable table(kDriverName, file().c_str(), false);
    EXPECT_EQ(table.recordCount(), 2u);
    ASSERT_TRUE(table.firstRecord());
    EXPECT_EQ(table.recordNumber(), 1u);
    EXPECT_EQ(get(table, "NAME"), "ANNA      ");
    // Numbers come back right-aligned with the field's decimals: 12.5 in a field of 8 with 2
    // decimals is "   12.50". Character fields are padded on the right instead, and memo texts are
    // not padded.
    EXPECT_EQ(get(table, "AMOUNT"), "   12.50");
    EXPECT_EQ(get(table, "NOTES"), "memo of ANNA");
    ASSERT_TRUE(table.nextRecord());
    EXPECT_EQ(get(table, "NAME"), "BERT      ");
    EXPECT_EQ(get(table, "NOTES"), "memo of BERT");
    EXPECT_FALSE(table.nextRecord());
    EXPECT_EQ(table.recordNumber(), 2u) << "running past the end leaves the last record current";
    EXPECT_EQ(get(table, "NAME"), "BERT      ");
    ASSERT_TRUE(table.lastRecord());
    EXPECT_EQ(table.recordNumber(), 2u);
}

// A walk holds nothing between steps: a record another writer appends, and a file put in place of
// the table under its name, are what the next step reads.
TEST_F(RecordTest, EachStepOfAWalkSeesTheFileAsItIsThen) {
    startScriptSession("");
    makeTable({"ANNA"});
    DataTable table(kDriverName, file().c_str(), false);
    ASSERT_TRUE(table.firstRecord());
    // The walk has now run past the end with record 1 still current. Reaching the end must not be
    // remembered, or the record appended next would not be found from here.
    EXPECT_FALSE(table.nextRecord());
    {
        DataTable other(kDriverName, file().c_str(), false);
        ASSERT_TRUE(put(other, "NAME", "BERT"));
        ASSERT_TRUE(other.appendRecord());
    }
    ASSERT_TRUE(table.nextRecord());
    EXPECT_EQ(get(table, "NAME"), "BERT      ");

    std::string replacement = readFile(file());
    // The new names are as long as the old ones, so record positions do not move. The memos lie in
    // a file of their own, so the search meets the name in its record.
    replacement.replace(replacement.find("ANNA"), 4, "CARL");
    replacement.replace(replacement.find("BERT"), 4, "DORA");
    writeFile(path("new.dbf"), replacement);
    ASSERT_EQ(std::rename(path("new.dbf").c_str(), file().c_str()), 0);
    // Record 2 is the last one in the new file too, so the step fails, but the current record is
    // read again from the file now under the name: it gives DORA, not the BERT read before.
    EXPECT_FALSE(table.nextRecord());
    EXPECT_EQ(get(table, "NAME"), "DORA      ");
    ASSERT_TRUE(table.firstRecord());
    EXPECT_EQ(get(table, "NAME"), "CARL      ");
}

TEST_F(RecordTest, TheRecordsTextsInOneCallAreThoseOfEachField) {
    {
        DataTable table(kDriverName, file().c_str(), false);
        structure(table, {field("NAME", kFieldCharacter, 6), field("AMOUNT", kFieldNumeric | 0x200, 8, 2),
                          field("WHEN", kFieldDate, 8), field("OK", kFieldCharacter | 0x4, 1),
                          field("NOTES", kFieldMemo, 10)});
    }
    DataTable table(kDriverName, file().c_str(), false);
    // A filled record, a blank one, and one with a byte outside ASCII, a date that is no date and
    // an empty memo: the two ways of reading must agree on odd content as well.
    const char* rows[][5] = {
        {"Ann", "12.5", "19960305", "T", "memo"}, {"", "", "", "", ""}, {"Bo\xe9", "-3", "x", "?", ""}};
    for (const auto& row : rows) {
        int i = 0;
        for (const char* name : {"NAME", "AMOUNT", "WHEN", "OK", "NOTES"})
            ASSERT_TRUE(put(table, name, row[i++]));
        ASSERT_TRUE(table.appendRecord());
    }
    std::uint32_t records = 0;
    for (bool more = table.firstRecord(); more; more = table.nextRecord(), ++records) {
        for (int place = 0; place < 5; ++place) {
            ASSERT_TRUE(table.selectFieldAt(place));
            std::string_view whole;
            ASSERT_TRUE(table.fieldText(whole));
            // The second way copies the text into a buffer of the size the table asks for.
            // Comparing through c_str() stops at the first zero byte, so unused room at the end of
            // the buffer does not count as a difference.
            std::string single(table.fieldTextSize(), '\0');
            ASSERT_TRUE(table.getFieldText(single.data()));
            EXPECT_EQ(whole, single.c_str()) << "record " << records + 1 << ", field " << place;
        }
        EXPECT_EQ(table.recordTexts(), nullptr) << "a memo's text is not among them";
    }
    // Without this count a walk that ended early would pass, as the comparisons inside the loop
    // would simply not run.
    EXPECT_EQ(records, 3u);
}

// Without a memo field the texts of the whole record come at once, the same as field by field, for
// a record as read only.
TEST_F(RecordTest, AllTheRecordsTextsAtOnce) {
    const std::vector<const char*> names = {"NAME", "AMOUNT", "WHEN", "OK"};
    {
        DataTable table(kDriverName, file().c_str(), false);
        structure(table, {field("NAME", kFieldCharacter, 6), field("AMOUNT", kFieldNumeric | 0x200, 8, 2),
                          field("WHEN", kFieldDate, 8), field("OK", kFieldCharacter | 0x4, 1)});
    }
    DataTable table(kDriverName, file().c_str(), false);
    const char* rows[][4] = {{"Ann", "12.5", "19960305", "T"}, {"", "", "", ""}};
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < names.size(); ++i)
            ASSERT_TRUE(put(table, names[i], row[i]));
        ASSERT_TRUE(table.appendRecord());
    }
    for (bool more = table.firstRecord(); more; more = table.nextRecord()) {
        ASSERT_NE(table.recordTexts(), nullptr);
        // The vector is copied before the fields are read one by one, so selecting a field cannot
        // change the list being compared. The copy holds views; the characters still belong to the
        // table.
        const std::vector<std::string_view> all = *table.recordTexts();
        std::vector<std::string> each;
        for (int place = 0; place < static_cast<int>(names.size()); ++place) {
            std::string_view text;
            ASSERT_TRUE(table.selectFieldAt(place) && table.fieldText(text));
            each.emplace_back(text);
        }
        EXPECT_EQ(std::vector<std::string>(all.begin(), all.end()), each);
    }
    // The walk has ended, but its last record is still current. A single put turns it from a
    // record as read into one being filled, and the texts of the whole record are no longer
    // offered.
    ASSERT_TRUE(put(table, "NAME", "Bo"));
    EXPECT_EQ(table.recordTexts(), nullptr) << "a record being filled is asked field by field";
}

TEST_F(RecordTest, PutCutsTextsToTheField) {
    startScriptSession("");
    makeTable({"ANNA"});
    DataTable table(kDriverName, file().c_str(), false);
    ASSERT_TRUE(table.firstRecord());
    ASSERT_TRUE(put(table, "NAME", "A NAME LONGER THAN TEN"));
    // The first ten characters are kept, spaces included. The shorter put that follows must leave
    // nothing of this text behind the X.
    EXPECT_EQ(get(table, "NAME"), "A NAME LON");
    ASSERT_TRUE(put(table, "NAME", "X"));
    EXPECT_EQ(get(table, "NAME"), "X         ") << "a shorter text is padded by the driver";
}

TEST_F(RecordTest, DeletedRecordsAreSkipped) {
    startScriptSession("");
    makeTable({"R1", "R2", "R3", "R4"});
    // One deleted record lies in the middle and one at the end: the first must be stepped over,
    // the second must not count as a next record.
    markDeleted({2, 4});
    DataTable table(kDriverName, file().c_str(), false);
    ASSERT_TRUE(table.firstRecord());
    EXPECT_EQ(table.recordNumber(), 1u);
    ASSERT_TRUE(table.nextRecord());
    // Skipped records keep their numbers, so R3 is still record 3. The step after it passes the
    // deleted record 4, finds nothing and leaves record 3 current.
    EXPECT_EQ(table.recordNumber(), 3u);
    EXPECT_FALSE(table.nextRecord());
    EXPECT_EQ(table.recordNumber(), 3u);
    EXPECT_EQ(get(table, "NAME"), "R3        ");
}

TEST_F(RecordTest, AllRecordsDeletedGivesNoRecordAndABlankBuffer) {
    startScriptSession("");
    makeTable({"R1", "R2"});
    markDeleted({1, 2});
    DataTable table(kDriverName, file().c_str(), false);
    EXPECT_FALSE(table.firstRecord());
    // Number 0 means that no record is current. The field texts are then empty, not the ten spaces
    // that a blank NAME would give when read from a record.
    EXPECT_EQ(table.recordNumber(), 0u);
    EXPECT_EQ(get(table, "NAME"), "");
    EXPECT_EQ(get(table, "NOTES"), "");
}

TEST_F(RecordTest, EraseKeepsTheFieldsAndLeavesNoRecords) {
    startScriptSession("");
    makeTable({"R1", "R2", "R3"});
    {
        DataTable table(kDriverName, file().c_str(), false);
        ASSERT_TRUE(table.eraseAllRecords());
        EXPECT_EQ(table.recordCount(), 0u);
        EXPECT_EQ(table.fieldCount(), 3u);
        // The same object goes on appending after the erase, so its own count and buffers have to
        // fit the emptied files. The table opened afterwards shows that the files agree.
        ASSERT_TRUE(put(table, "NAME", "AFTER"));
        ASSERT_TRUE(put(table, "NOTES", "new memo"));
        ASSERT_TRUE(table.appendRecord());
    }
    DataTable table(kDriverName, file().c_str(), false);
    EXPECT_EQ(table.fieldCount(), 3u);
    EXPECT_EQ(table.recordCount(), 1u);
    ASSERT_TRUE(table.firstRecord());
    EXPECT_EQ(get(table, "NAME"), "AFTER     ");
    EXPECT_EQ(get(table, "NOTES"), "new memo");
}

// The memo file is found by the data file's name and version, however the memo file begins: a .DBT
// whose next free block starts with the byte of FoxPro's version (0xF5) stays the table's, dBASE III,
// when the table is emptied, and no FoxPro memo file appears beside it.
TEST_F(RecordTest, EraseKeepsAMemoFileThatBeginsLikeAFoxProTable) {
    startScriptSession("");
    makeTable({"R1", "R2"});
    const std::string memo = path("rec.dbt");
    std::string bytes = readFile(memo);
    // A .DBT file begins with the number of its next free block, low byte first, so 0xF5 in the
    // first byte is an ordinary value there. The other bytes are left as they are.
    bytes[0] = '\xF5';  // 245 blocks in use
    writeFile(memo, bytes);
    {
        DataTable table(kDriverName, file().c_str(), false);
        ASSERT_TRUE(table.eraseAllRecords());
        ASSERT_TRUE(put(table, "NAME", "AFTER"));
        ASSERT_TRUE(put(table, "NOTES", "new memo"));
        ASSERT_TRUE(table.appendRecord());
        EXPECT_EQ(std::string(table.memoFileName()), memo);
    }
    EXPECT_FALSE(std::filesystem::exists(path("rec.fpt")));
    // Byte 16 of the memo header holds the version, 3 for dBASE III; the erase has to write it
    // back unchanged.
    EXPECT_EQ(readFile(memo)[16], '\x03') << "still a dBASE III memo file";
    DataTable table(kDriverName, file().c_str(), false);
    ASSERT_TRUE(table.firstRecord());
    EXPECT_EQ(get(table, "NOTES"), "new memo");
    EXPECT_EQ(takeTranscript(), "");
}

// Yes empties the output where it is: a table reached through a symbolic link stays linked, a hard
// link sees the same empty table, and the files keep their inodes and modes.
TEST_F(RecordTest, EraseEmptiesTheFilesInPlaceThroughTheirLinks) {
    startScriptSession("");
    makeTable({"R1", "R2"});
    ASSERT_EQ(chmod(file().c_str(), 0640), 0);
    ASSERT_EQ(symlink(file().c_str(), path("link.dbf").c_str()), 0);
    // The memo file is looked for under the name the table was opened by, so link.dbf needs a
    // link.dbt beside it. The check of hasSeparateMemoFile() below confirms that it was found.
    ASSERT_EQ(symlink(path("rec.dbt").c_str(), path("link.dbt").c_str()), 0);
    ASSERT_EQ(link(file().c_str(), path("hard.dbf").c_str()), 0);
    struct stat data {
    }, memo{};
    ASSERT_EQ(stat(file().c_str(), &data), 0);
    ASSERT_EQ(stat(path("rec.dbt").c_str(), &memo), 0);
    {
        DataTable table(kDriverName, path("link.dbf").c_str(), false);
        ASSERT_TRUE(table.hasSeparateMemoFile());
        ASSERT_TRUE(table.eraseAllRecords());
        ASSERT_TRUE(put(table, "NOTES", "after"));
        ASSERT_TRUE(table.appendRecord());
    }
    struct stat link {
    }, dataAfter{}, memoAfter{};
    // lstat looks at the link itself, where stat would follow it and report the table's file even
    // if the link had been replaced.
    ASSERT_EQ(lstat(path("link.dbf").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode)) << "the link stays a link";
    ASSERT_EQ(stat(file().c_str(), &dataAfter), 0);
    ASSERT_EQ(stat(path("rec.dbt").c_str(), &memoAfter), 0);
    // An unchanged inode shows that the file was emptied and not replaced by a new one under the
    // same name. The link count of 2 is the original name and hard.dbf; symbolic links are not
    // counted.
    EXPECT_EQ(dataAfter.st_ino, data.st_ino);
    EXPECT_EQ(memoAfter.st_ino, memo.st_ino);
    EXPECT_EQ(dataAfter.st_mode & 07777, 0640u);
    EXPECT_EQ(dataAfter.st_nlink, 2u);
    EXPECT_EQ(readFile(path("hard.dbf")), readFile(file())) << "the hard link names the same table";
    DataTable table(kDriverName, file().c_str(), false);
    EXPECT_EQ(table.recordCount(), 1u);
    ASSERT_TRUE(table.firstRecord());
    EXPECT_EQ(get(table, "NOTES"), "after");
}

// An output file the user may not write is named, and nothing of the table changes: neither the
// data file nor the memo file. Run as a user who is not root, for whom permissions hold.
TEST_F(RecordTest, EraseOfAFileThatMayNotBeWrittenChangesNothing) {
    makeTable({"R1", "R2"});
    ASSERT_EQ(chmod(folder_.path().c_str(), 0777), 0);  // the folder may be written: only the files may not
    const std::string memoFile = path("rec.dbt");
    // In each round one of the two files is read-only (0444) and the other writable (0666). With
    // the memo file refused, the data file could still be written, so a check made file by file
    // during the erase would leave the table half emptied.
    for (const std::string& readOnly : {file(), memoFile}) {
        ASSERT_EQ(chmod(file().c_str(), readOnly == file() ? 0444 : 0666), 0);
        ASSERT_EQ(chmod(memoFile.c_str(), readOnly == memoFile ? 0444 : 0666), 0);
        const std::string dataBefore = readFile(file());
        const std::string memoBefore = readFile(memoFile);
        startScriptSession("answer OK\n");
        DataTable table(kDriverName, file().c_str(), false);
        // The result comes back as a number, so the transcript is searched inside the child and
        // the outcome is coded: 0 for refused with the file named, 1 for erased, 2 for refused
        // without the expected text.
        const int code = exitOfUnprivilegedChild([&] {
            if (table.eraseAllRecords())
                return 1;
            const std::string transcript = takeTranscript();
            const std::string shown =
                "Cannot write " + readOnly + ", so its records have not been deleted - Access denied";
            return transcript.find(shown) == std::string::npos ? 2 : 0;
        });
        if (code == kNoUnprivilegedUser)
            GTEST_SKIP() << "no unprivileged user to run as";
        EXPECT_EQ(code, 0) << readOnly << " (1: erased anyway, 2: not named)";
        EXPECT_EQ(readFile(file()), dataBefore) << readOnly;
        EXPECT_EQ(readFile(memoFile), memoBefore) << readOnly;
        endScriptSession();
    }
}

// Yes stopped inside any write of the emptying, with none, a few or all of its bytes on disk: the
// table opens with its fields, holding its old records whole or none, and a peer reads it so.
TEST_F(RecordTest, EraseStoppedInsideAnyWriteLeavesAWholeTable) {
    startScriptSession("");
    makeTable({"R1", "R2"});
    endScriptSession();
    const std::string memoFile = path("rec.dbt");
    // The outside reader is started once, at the first stop where it is available, and not for
    // each of the many stops. Where Python or its dbfread module is missing, this part is left out
    // and the other checks still run.
    bool peerRead = false;
    const std::uint64_t stopped =
        eraseStoppedInsideEachWrite(file(), false, {file(), memoFile}, [&](const std::string& context) {
            startScriptSession("");
            {
                DataTable table(kDriverName, file().c_str(), false);
                EXPECT_EQ(table.fieldCount(), 3u) << context;
                const std::uint32_t count = table.recordCount();
                // The erase takes effect as a whole or not at all. A count of 1, or a count of 2
                // with a blank name or a lost memo, would mean a stop had left a mixed state.
                EXPECT_TRUE(count == 0 || count == 2) << context << ": " << count << " records";
                std::uint32_t n = 0;
                for (bool more = table.firstRecord(); more; more = table.nextRecord()) {
                    const std::string name = "R" + std::to_string(++n);
                    EXPECT_EQ(get(table, "NAME"), name + std::string(8, ' ')) << context;
                    EXPECT_EQ(get(table, "NOTES"), "memo of " + name) << context;
                }
                // The count comes from the header and n from walking, so the two must agree: a
                // header of 0 with records still reached fails here as well.
                EXPECT_EQ(n, count) << context;
            }
            EXPECT_EQ(takeTranscript(), "") << context;
            endScriptSession();
            if (!peerRead && debianPythonHas("dbfread")) {
                int status = -1;
                // The standard error is joined to the output so that a Python traceback appears in
                // the failure text. The path is passed as an argument in single quotes and is not
                // pasted into the script.
                const std::string fields = runCommand(std::string(kDebianPython) +
                                                          " -c \"import dbfread,sys\n"
                                                          "print(dbfread.DBF(sys.argv[1]).field_names)\" '" +
                                                          file() + "' 2>&1",
                                                      &status);
                EXPECT_EQ(status, 0) << context << ": " << fields;
                EXPECT_EQ(fields, "['NAME', 'AMOUNT', 'NOTES']\n") << context;
                peerRead = true;
            }
        });
    EXPECT_GE(stopped, 2u) << "the data file and the memo file are both written";
}

TEST_F(RecordTest, UpdateWritesUnlessTheRecordChangedElsewhere) {
    // One answer is scripted, for the refused update at the end; the two updates before it must go
    // through without a message.
    startScriptSession(answers(1));
    makeTable({"R1", "R2"});
    DataTable mine(kDriverName, file().c_str(), false);
    ASSERT_TRUE(mine.firstRecord());
    ASSERT_TRUE(put(mine, "NAME", "MINE"));
    // From here on this object does not read the record again. What it last knew is MINE, while
    // the file will hold OTHER once the second table has written, and that difference is what the
    // next update has to notice.
    ASSERT_TRUE(mine.writeRecord(false)) << "nobody else wrote the record";
    EXPECT_EQ(mine.recordCount(), 2u) << "an update appends nothing";

    {
        DataTable other(kDriverName, file().c_str(), false);
        ASSERT_TRUE(other.firstRecord());
        ASSERT_TRUE(put(other, "NAME", "OTHER"));
        ASSERT_TRUE(other.writeRecord(false));
    }
    // Taken after the other table's write, so the comparison at the end shows that OTHER stays in
    // the file.
    const std::string before = readFile(file());
    ASSERT_TRUE(put(mine, "NAME", "MINE AGAIN"));
    EXPECT_FALSE(mine.writeRecord(false));
    // The whole transcript is compared, so this is the one message of the session and the
    // successful updates said nothing.
    EXPECT_EQ(takeTranscript(), "message 0x1010 \"Data Has Been Changed Elsewhere\" \"Unable To Update Data\" -> OK\n");
    EXPECT_EQ(readFile(file()), before) << "nothing is written";
}

}  // namespace
