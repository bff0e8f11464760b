// Key files of a table over the xBase driver, and the comparison of key texts.
#include "table_fixture.h"

#include "platform/file/write_fault.h"
#include "quillmox/table/compare_keys.h"
#include "tests/support/child_process.h"

#include <filesystem>
#include <vector>

namespace {

// Each table test here writes a small data file, opens it with the constructor's last argument
// true so that its key file is made, checked or refused, and compares the order of a walk with
// what is expected. Tables opened with false change the records while the key file stays as it
// was, which is how the mismatches are produced. What the engine tells the user is read from the
// session transcript, and taking the transcript empties it, so a test drains it before the step it
// wants to judge. The comparison of key texts is tested by itself, without a table.
class KeyTest : public TableTest {
protected:
    std::string file() const { return path("orders.dbf"); }

    // A table keyed on CODE (C 6) with one record per code, written without key files.
    void makeTable(std::initializer_list<const char*> codes) {
        {
            // The structure is written by an object of its own, which goes out of scope before the
            // records are appended through a second one that reads the fields from the file.
            DataTable table(kDriverName, file().c_str(), false);
            structure(table, {field("CODE", kFieldCharacter, 6, 0, 1), field("QTY", kFieldNumeric, 5)});
        }
        DataTable table(kDriverName, file().c_str(), false);
        for (const char* code : codes) {
            ASSERT_TRUE(put(table, "CODE", code));
            ASSERT_TRUE(put(table, "QTY", "1"));
            ASSERT_TRUE(table.appendRecord());
        }
    }

    static std::vector<std::string> walk(DataTable& table) {
        std::vector<std::string> codes;
        // The order is the table's own: by key when it was opened with key files, otherwise as
        // appended. Codes come back padded to the field's 6 characters, so ALPHA is expected as
        // "ALPHA " with one space. A table without records gives an empty vector.
        for (bool more = table.firstRecord(); more; more = table.nextRecord())
            codes.push_back(get(table, "CODE"));
        return codes;
    }
};

TEST_F(KeyTest, MissingKeyFilesAreCreatedAndRebuiltUnderTheMeter) {
    startScriptSession("");
    makeTable({"DELTA", "ALPHA", "CHARLY"});
    DataTable table(kDriverName, file().c_str(), true);
    const std::string transcript = takeTranscript();
    // The number after the meter's title matches the three records made above. The next check
    // makes sure that the rebuild ran without a message, since a missing key file is no error.
    EXPECT_NE(transcript.find("meter \"Re-Indexing DataFile\" 3\n"), std::string::npos) << "[" << transcript << "]";
    EXPECT_EQ(transcript.find("message"), std::string::npos) << transcript;
    ASSERT_EQ(table.keyFiles().size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(table.keyFiles()[0].fileName.data()));
    EXPECT_EQ(table.viewMode(), ViewMode::ByKey);
    EXPECT_EQ(walk(table), (std::vector<std::string>{"ALPHA ", "CHARLY", "DELTA "}));

    // A write keeps the key file up to date: an append adds, an update moves the entry.
    ASSERT_TRUE(put(table, "CODE", "BRAVO"));
    ASSERT_TRUE(table.appendRecord());
    // By key the first record is now ALPHA, of ALPHA, BRAVO, CHARLY, DELTA. Renaming it to ZULU
    // must take its entry from the front to the end; an entry left behind or added twice would
    // show in the walk.
    ASSERT_TRUE(table.firstRecord());
    ASSERT_TRUE(put(table, "CODE", "ZULU"));
    ASSERT_TRUE(table.writeRecord(false));
    EXPECT_EQ(walk(table), (std::vector<std::string>{"BRAVO ", "CHARLY", "DELTA ", "ZULU  "}));
}

TEST_F(KeyTest, ExistingKeyFilesAreOpenedWithoutRebuild) {
    startScriptSession("");
    makeTable({"B", "A"});
    { DataTable first(kDriverName, file().c_str(), true); }
    // Drops what the first opening reported, its rebuild included, so that the empty transcript
    // below speaks for the second opening alone.
    takeTranscript();
    DataTable again(kDriverName, file().c_str(), true);
    EXPECT_EQ(takeTranscript(), "");
    // The records were appended as B, A, so getting A first shows that the existing key file is
    // really used.
    EXPECT_EQ(walk(again), (std::vector<std::string>{"A     ", "B     "}));
}

// A key file that cannot be read (here a folder in its place) is named in the message.
TEST_F(KeyTest, AKeyFileThatCannotBeReadIsNamed) {
    makeTable({"B", "A"});
    std::string keyFile;
    {
        startScriptSession("");
        DataTable first(kDriverName, file().c_str(), true);
        ASSERT_EQ(first.keyFiles().size(), 1u);
        keyFile = first.keyFiles()[0].fileName.data();
        takeTranscript();
    }
    // The file has to go first, because a directory cannot be created under a name that is taken.
    std::filesystem::remove(keyFile);
    std::filesystem::create_directory(keyFile);
    startScriptSession("answer OK\n");
    { DataTable again(kDriverName, file().c_str(), true); }
    const std::string transcript = takeTranscript();
    EXPECT_NE(transcript.find("\"Error Reading Index - " + keyFile + "\""), std::string::npos) << transcript;
}

TEST_F(KeyTest, EmptyKeyedTableMakesEmptyKeyFilesWithoutMeterAndTheFirstAppendIsCurrent) {
    startScriptSession("");
    makeTable({});
    DataTable table(kDriverName, file().c_str(), true);
    // With no records there is nothing to index, so the key file is made without the meter being
    // shown.
    EXPECT_EQ(takeTranscript(), "");
    ASSERT_EQ(table.keyFiles().size(), 1u);
    ASSERT_TRUE(put(table, "CODE", "ONLY"));
    ASSERT_TRUE(table.appendRecord());
    EXPECT_EQ(table.recordNumber(), 1u);
    EXPECT_EQ(walk(table), (std::vector<std::string>{"ONLY  "}));
}

TEST_F(KeyTest, CancelledRebuildLeavesEmptyKeyFilesAndAUsableTable) {
    // The script cancels the meter during the rebuild. The three records stay in the data file,
    // but a walk by key finds none of them; after D is appended the walk gives D alone, because
    // the append adds its own key and does not resume the rebuild.
    startScriptSession("meter-cancel 1\n");
    makeTable({"C", "B", "A"});
    DataTable table(kDriverName, file().c_str(), true);
    EXPECT_NE(takeTranscript().find("meter-close"), std::string::npos);
    EXPECT_FALSE(table.firstRecord()) << "the key file is empty";
    ASSERT_TRUE(put(table, "CODE", "D"));
    ASSERT_TRUE(table.appendRecord());
    EXPECT_EQ(walk(table), (std::vector<std::string>{"D     "}));
}

// Yes stopped inside any write of the emptying, with none, a few or all of its bytes on disk: the
// key file leads to exactly the records the table holds, the old ones or none, without a message.
TEST_F(KeyTest, EraseStoppedInsideAnyWriteLeavesKeysForTheRecordsHeld) {
    startScriptSession("");
    makeTable({"DELTA", "ALPHA", "CHARLY"});
    std::string keyFile;
    {
        DataTable keyed(kDriverName, file().c_str(), true);
        ASSERT_EQ(keyed.keyFiles().size(), 1u);
        keyFile = keyed.keyFiles()[0].fileName.data();
    }
    // The check below starts and ends a session of its own at every stop, so the one used for the
    // setup is closed first.
    endScriptSession();
    const std::vector<std::string> all{"ALPHA ", "CHARLY", "DELTA "};
    const std::uint64_t stopped =
        eraseStoppedInsideEachWrite(file(), true, {file(), keyFile}, [&](const std::string& context) {
            startScriptSession("");
            {
                DataTable table(kDriverName, file().c_str(), true);
                const std::vector<std::string> walked = walk(table);
                // The record count decides which walk is right: 0 records must give no codes, any
                // other count must give the three old ones in key order. A key file that still
                // leads to erased records, or misses held ones, fails here.
                EXPECT_EQ(walked, table.recordCount() == 0 ? std::vector<std::string>{} : all) << context;
            }
            EXPECT_EQ(takeTranscript().find("message"), std::string::npos) << context;
            endScriptSession();
        });
    EXPECT_GE(stopped, 3u) << "the data file and the key file's two pages are written";
}

TEST_F(KeyTest, KeyIsAtMostFortyCharacters) {
    startScriptSession("");
    {
        DataTable table(kDriverName, file().c_str(), false);
        // Three keyed fields give three key files, in field order. The key length is the field's
        // length up to 40, so 60 becomes 40 and 8 stays 8; the numeric field without decimals gets
        // an integer key.
        structure(table, {field("LONGTEXT", kFieldCharacter, 60, 0, 1), field("SHORT", kFieldCharacter, 8, 0, 1),
                          field("QTY", kFieldNumeric, 5, 0, 1)});
    }
    DataTable table(kDriverName, file().c_str(), true);
    ASSERT_EQ(table.keyFiles().size(), 3u);
    EXPECT_EQ(table.keyFiles()[0].keyLength, 40);
    EXPECT_EQ(table.keyFiles()[1].keyLength, 8);
    EXPECT_EQ(table.keyFiles()[0].keyKind, kKeyText);
    EXPECT_EQ(table.keyFiles()[2].keyKind, kKeyInteger);
}

TEST(CompareKeys, OrdersByKind) {
    struct Case {
        const char* a;
        const char* b;
        std::int16_t kind;
        std::int16_t result;
    };
    // The kind decides the order: 12 against 9 is greater as integers but less as text, where '1'
    // comes before '9'. For integer keys an empty first text is less, even against another empty
    // one, and 99999999999, too large for 32 bits, must still come out greater than 1.
    const Case cases[] = {
        {"12", "9", kKeyInteger, kKeyGreater}, {"12", "9", kKeyText, kKeyLess},
        {"", "5", kKeyInteger, kKeyLess},      {"", "", kKeyInteger, kKeyLess},
        {"5", "", kKeyInteger, kKeyGreater},   {"-3", "2", kKeyInteger, kKeyLess},
        {"7", "7", kKeyInteger, kKeyEqual},    {"1.5", "1.25", kKeyReal, kKeyGreater},
        {"abc", "abc", kKeyText, kKeyEqual},   {"99999999999", "1", kKeyInteger, kKeyGreater},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compareKeys(c.a, c.b, c.kind), c.result) << c.a << " vs " << c.b << " kind " << c.kind;
}

}  // namespace

namespace {

// A key file that does not hold together, or holds the keys of more or fewer records than the table
// (a stop between a run's records and its keys, a program that appends without the key files), is
// made again from the records when the table opens.
TEST_F(KeyTest, AKeyFileThatDoesNotMatchItsTableIsMadeAgain) {
    startScriptSession("");
    makeTable({"B", "A", "C"});
    { DataTable keyed(kDriverName, file().c_str(), true); }
    // Both files are kept as they are when they match. Every case starts from these copies, since
    // a change or the rebuild after it may have altered either file.
    const std::string keys = readFile(path("orders.1"));
    const std::string table = readFile(file());
    const struct {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> codes;
    } cases[] = {
        {"a page not written whole",
         [&] {
             std::string damaged = keys;
             // Starting at 4096 leaves the first page as it is; in each later page one bit of byte
             // 20 is flipped, so the file keeps its length and only its content tells of the
             // damage.
             for (std::size_t at = 4096; at < damaged.size(); at += 4096)
                 damaged[at + 20] ^= 1;
             writeFile(path("orders.1"), damaged);
         },
         {"A     ", "B     ", "C     "}},
        {"records appended without the key files",
         [&] {
             // Opened with false, the table appends AA to the data file alone: it then holds four
             // records while the key file has the keys of three.
             DataTable plain(kDriverName, file().c_str(), false);
             ASSERT_TRUE(put(plain, "CODE", "AA") && plain.appendRecord());
         },
         {"A     ", "AA    ", "B     ", "C     "}},
        {"a record the keys count cut off",
         [&] {
             // The xBase header keeps its own length in bytes 8 and 9, low byte first, and the
             // record length from byte 10. A record here is 12 bytes, the deletion mark plus 6 and
             // 5, so byte 10 is enough. The casts keep bytes from 0x80 up from turning negative
             // where char is signed.
             const std::size_t headerLength =
                 static_cast<unsigned char>(table[8]) + std::size_t{256} * static_cast<unsigned char>(table[9]);
             const std::size_t recordLength = static_cast<unsigned char>(table[10]);
             // Keeps the header and the first two records, B and A, and closes the file with the
             // end mark 0x1A. The record count starts at byte 4, low byte first, so writing 2
             // there makes the shortened table consistent in itself and leaves the key file as the
             // one that disagrees.
             std::string fewer = table.substr(0, headerLength + 2 * recordLength) + "\x1a";
             fewer[4] = 2;
             writeFile(file(), fewer);
         },
         {"A     ", "B     "}},
    };
    for (const auto& c : cases) {
        writeFile(file(), table);
        writeFile(path("orders.1"), keys);
        c.change();
        takeTranscript();
        DataTable keyed(kDriverName, file().c_str(), true);
        EXPECT_NE(takeTranscript().find("Re-Indexing DataFile"), std::string::npos) << c.what << ": made again";
        EXPECT_EQ(walk(keyed), c.codes) << c.what;
    }
}

// Another program's file under a key file's name is never written over: the table opens, reads,
// and refuses to change, naming the file.
TEST_F(KeyTest, AnotherProgramsFileUnderAKeyFilesNameIsLeftAlone) {
    makeTable({"B", "A"});
    writeFile(path("orders.1"), "\"CODE\",\"QTY\"\r\n\"X\",\"1\"\r\n");
    // One answer for each refusal below, the append and the erase.
    startScriptSession("answer OK\nanswer OK\n");
    {
        DataTable keyed(kDriverName, file().c_str(), true);
        EXPECT_EQ(keyed.recordCount(), 2u);
        ASSERT_TRUE(put(keyed, "CODE", "C"));
        EXPECT_FALSE(keyed.appendRecord());
        EXPECT_FALSE(keyed.eraseAllRecords());
    }
    // Both refusals give the same text and differ in the message's title, WriteRecord for the
    // append and DeleteFile for the erase.
    const std::string told = path("orders.1") +
                             " is not a key file of this table but another program's file, which the key file of the "
                             "field CODE would be written over; nothing has been written";
    const std::string transcript = takeTranscript();
    EXPECT_NE(transcript.find("\"WriteRecord\" \"" + told), std::string::npos) << transcript;
    EXPECT_NE(transcript.find("\"DeleteFile\" \"" + told), std::string::npos) << transcript;
    EXPECT_EQ(readFile(path("orders.1")), "\"CODE\",\"QTY\"\r\n\"X\",\"1\"\r\n");
    // Opened without key files, the table is counted again to show that the refused append and
    // erase left its two records in place.
    DataTable plain(kDriverName, file().c_str(), false);
    EXPECT_EQ(plain.recordCount(), 2u);
}

}  // namespace
