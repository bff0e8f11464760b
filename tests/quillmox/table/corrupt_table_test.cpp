// Damaged tables: a clear message, what is sound is read, nothing out of bounds (run under ASan).
#include "table_fixture.h"

namespace {

class CorruptTest : public TableTest {
protected:
    std::string file() const { return path("bad.dbf"); }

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
        for (bool more = table.firstRecord(); more && read < 100; more = table.nextRecord()) {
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
    const auto headerLength = static_cast<unsigned char>(good[8]) | static_cast<unsigned char>(good[9]) << 8;
    std::string noTerminator = good.substr(0, headerLength - 1);  // field array without its 0x0D
    std::string pastEnd = good;
    pastEnd[8] = '\xff';
    pastEnd[9] = '\x7f';
    const std::string cases[] = {good.substr(0, 31), pastEnd, noTerminator};
    for (const std::string& bytes : cases) {
        writeFile(file(), bytes);
        startScriptSession(answers(10));
        walk();
        const std::string transcript = takeTranscript();
        EXPECT_NE(transcript.find("\"ReadHeader\""), std::string::npos)
            << bytes.size() << " bytes: " << transcript;
        endScriptSession();
    }
}

TEST_F(CorruptTest, RecordsThatAreMissingOrCutAreNotRead) {
    const std::string good = goodTable(3);
    std::string countTooHigh = good;
    countTooHigh[4] = 50;
    const std::string truncated = good.substr(0, good.size() - 5);
    struct Case {
        std::string bytes;
        int atMost;
    };
    for (const Case& c : {Case{countTooHigh, 3}, Case{truncated, 3}}) {
        writeFile(file(), c.bytes);
        startScriptSession(answers(10));
        const int read = walk();
        EXPECT_GE(read, 2);
        EXPECT_LE(read, c.atMost);
        endScriptSession();
    }
}

TEST_F(CorruptTest, MemoReferencePastTheMemoFileIsReported) {
    goodTable(1);
    std::string memoName;
    {
        DataTable table(kDriverName, file().c_str(), false);
        memoName = table.memoFileName();
    }
    writeFile(memoName, readFile(memoName).substr(0, 512));  // the header only
    startScriptSession(answers(10));
    DataTable table(kDriverName, file().c_str(), false);
    takeTranscript();
    EXPECT_FALSE(table.firstRecord());
    EXPECT_NE(takeTranscript().find("ReadMemo - "), std::string::npos);
}

}  // namespace
