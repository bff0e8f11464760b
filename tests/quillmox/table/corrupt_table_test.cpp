// Damaged tables: a clear message, what is sound is read, nothing out of bounds (run under ASan).
#include "table_fixture.h"

#include "quillmox/driver/value_notes.h"

#include <cstdio>
#include <filesystem>
#include <map>

namespace {

// goodTable makes a sound table on disk, a test then damages its bytes, and a new DataTable on the
// same file shows what can still be read.
class CorruptTest : public TableTest {
protected:
    std::string file() const { return path("bad.dbf"); }

    // The structure is written by one table object and the records by a second, which opens the
    // file with its fields in place. The bytes are read after both objects are gone, so the result
    // is the closed file.
    std::string goodTable(int records) {
        {
            DataTable table(kDriverName, file().c_str(), false);
            structure(table, {field("NAME", kFieldCharacter, 10), field("NOTES", kFieldMemo, 10)});
        }
        {
            DataTable table(kDriverName, file().c_str(), false);
            for (int i = 0; i < records; ++i) {
                put(table, "NAME", ("N" + std::to_string(i)).c_str());
                put(table, "NOTES", "text");
                table.appendRecord();
            }
        }
        return readFile(file());
    }

    // Opens the damaged table and walks it; the number of records read.
    int walk() {
        DataTable table(kDriverName, file().c_str(), false);
        int read = 0;
        // The limit of 100 ends the walk even if damage makes nextRecord go on without end; the
        // sound tables here hold at most three records.
        for (bool more = table.firstRecord(); more && read < 100; more = table.nextRecord()) {
            // The values are not compared here; fetching them makes the table read the field and
            // memo bytes, where an access out of bounds would show.
            std::string name = get(table, "NAME");
            std::string notes = get(table, "NOTES");
            ++read;
        }
        return read;
    }
};

TEST_F(CorruptTest, EmptyFileIsATableWithoutStructure) {
    writeFile(file(), "");
    startScriptSession("");
    DataTable table(kDriverName, file().c_str(), false);
    EXPECT_EQ(table.fieldCount(), 0u);
    EXPECT_FALSE(table.firstRecord());
}

TEST_F(CorruptTest, BrokenHeadersGiveAReadHeaderMessage) {
    const std::string good = goodTable(2);
    // The header length is stored low byte first: 0x61 then 0x00 gives 97. Without the casts to
    // unsigned char, a byte of 0x80 or more would turn negative where char is signed.
    const auto headerLength =
        static_cast<std::size_t>(static_cast<unsigned char>(good[8]) | static_cast<unsigned char>(good[9]) << 8);
    std::string noTerminator = good.substr(0, headerLength - 1);  // field array without its 0x0D
    std::string pastEnd = good;
    // The bytes 0xff and 0x7f give a header length of 32767, far past the end of this two-record
    // file.
    pastEnd[8] = '\xff';
    pastEnd[9] = '\x7f';
    // The first case stops at 31 bytes, one short of the 32-byte fixed part that starts a dBase
    // header.
    const std::string cases[] = {good.substr(0, 31), pastEnd, noTerminator};
    for (const std::string& bytes : cases) {
        writeFile(file(), bytes);
        startScriptSession(answers(10));
        walk();
        const std::string transcript = takeTranscript();
        EXPECT_NE(transcript.find("\"ReadHeader\""), std::string::npos) << bytes.size() << " bytes: " << transcript;
        endScriptSession();
    }
}

// A header that counts more records than the file holds: the whole records there are read, a cut-off
// last one is not, and the user is told how many are read.
TEST_F(CorruptTest, RecordsThatAreMissingOrCutAreNotRead) {
    const std::string good = goodTable(3);
    std::string countTooHigh = good;
    // Byte 4 is the lowest byte of the record count, so the 3 becomes 50 while the file still
    // holds three records.
    countTooHigh[4] = 50;
    // A record takes 21 bytes, a deletion mark and two fields of 10, so losing 5 bytes at the end
    // damages the third record and leaves two whole.
    const std::string truncated = good.substr(0, good.size() - 5);
    struct Case {
        const char* what;
        std::string bytes;
        int records;  // whole records in the file
    };
    for (const Case& c :
         {Case{"a count past the file", countTooHigh, 3}, Case{"a cut-off last record", truncated, 2}}) {
        SCOPED_TRACE(c.what);
        writeFile(file(), c.bytes);
        startScriptSession(answers(10));
        EXPECT_EQ(walk(), c.records);
        const std::string shown = takeTranscript();
        EXPECT_NE(shown.find("but the file holds only " + std::to_string(c.records) + " records; those are read"),
                  std::string::npos)
            << shown;
        endScriptSession();
    }
}

// Counts the values the driver and the table note, by kind.
struct NoteCounts {
    // A kind that was not noted is missing from the map and reads as 0 through the index operator.
    std::map<std::int32_t, int> kinds;
    // A static function, because the scope takes a plain function and a context pointer; the
    // context must be a NoteCounts that outlives the scope.
    static void sink(void* context, std::int32_t kind) { ++static_cast<NoteCounts*>(context)->kinds[kind]; }
};

TEST_F(CorruptTest, AnUnreadableMemoKeepsItsRecordWithAnEmptyMemoAndIsNoted) {
    struct Case {
        const char* what;
        bool fox;
        void (*damage)(const std::string& memo);
        const char* shown;  // a message shown when the table opens, or ""
        int unreadable;     // of the two records' memos
    };
    // Cutting the memo file to 512 bytes leaves just its header block, so both references point
    // past the end. The damaged length hits the first memo alone, hence 1 unreadable there and 2
    // elsewhere.
    const Case cases[] = {
        {"a block past the file", false,
         [](const std::string& memo) { writeFile(memo, readFile(memo).substr(0, 512)); }, "", 2},
        {"no memo file", false, [](const std::string& memo) { std::remove(memo.c_str()); },
         "message 0x1030 \"\" \"The memo file bad.dbt of bad.dbf is missing: the memos of NOTES are empty\" -> OK", 2},
        {"a length past the end", true,
         [](const std::string& memo) {
             std::string bytes = readFile(memo);
             // The first memo's block starts at 512, with a 4-byte type before its length. The
             // length is stored high byte first, so 0x7f here makes it more than two billion.
             bytes[512 + 4] = '\x7f';  // the first memo's length
             writeFile(memo, bytes);
         },
         "", 1},
        {"a block size of 0", true,
         [](const std::string& memo) {
             std::string bytes = readFile(memo);
             bytes[6] = bytes[7] = 0;
             writeFile(memo, bytes);
         },
         ": its header gives a block size of 0\" -> OK", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is emptied so that neither the table nor the memo file of the previous case
        // is opened again by goodTable.
        std::filesystem::remove_all(folder_.path());
        std::filesystem::create_directory(folder_.path());
        if (c.fox) {
            // The table is made for the FoxPro memo file already there: 64-byte blocks, the next free
            // one after the header.
            std::string header(512, '\0');
            // The next free block, 8, times the block size, 64, is 512: the first memo lands right
            // after the header, where the length damage above expects it.
            header[3] = 8;
            header[7] = 64;
            writeFile(path("bad.fpt"), header);
        }
        goodTable(2);
        std::string memoName;
        {
            DataTable table(kDriverName, file().c_str(), false);
            memoName = table.memoFileName();
        }
        c.damage(memoName);
        // Taken after the damage, so the comparison at the end shows whether reading changed the
        // damaged file.
        const std::string memoBefore = readFile(memoName);
        startScriptSession(answers(1));
        NoteCounts notes;
        {
            // Declared before the table, so notes made while the table opens are counted and the
            // scope outlasts the table.
            const ValueNoteScope scope(NoteCounts::sink, &notes);
            DataTable table(kDriverName, file().c_str(), false);
            ASSERT_TRUE(table.firstRecord());
            EXPECT_EQ(get(table, "NAME"), "N0        ");
            EXPECT_EQ(get(table, "NOTES"), "");
            ASSERT_TRUE(table.nextRecord());
            EXPECT_EQ(get(table, "NAME"), "N1        ");
            EXPECT_EQ(get(table, "NOTES"), c.unreadable == 1 ? "text" : "");
        }
        EXPECT_EQ(notes.kinds[kValueMemoUnreadable], c.unreadable);
        const std::string shown = takeTranscript();
        EXPECT_EQ(shown.find("ReadMemo"), std::string::npos) << shown;
        // Searching for an empty string succeeds in any transcript, so the next check proves
        // nothing for cases without a message; this one catches a message they should not show.
        EXPECT_EQ(shown.empty(), std::string(c.shown).empty()) << shown;
        EXPECT_NE(shown.find(c.shown), std::string::npos) << shown;
        if (c.fox && !shown.empty()) {
            // A reverse search from position 0 can match at the start alone, which makes this a
            // prefix test.
            EXPECT_EQ(shown.rfind("message 0x1030 \"MemoFileReadHeader\" \"MemoFileReadHeader - " + memoName, 0), 0u)
                << shown;
        }
        EXPECT_EQ(std::filesystem::exists(memoName), std::string(c.what) != "no memo file") << "never made for reading";
        if (std::filesystem::exists(memoName)) {
            EXPECT_EQ(readFile(memoName), memoBefore);
        }
        endScriptSession();
    }
}

}  // namespace
