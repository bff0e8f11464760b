// An input table held for a run while another program changes it: a data or memo file deleted,
// replaced or cut short is named once and the walk stops; records another program appends are read on, within
// one block of reading.
#include "platform/file/held_file.h"
#include "tests/quillmox/table/table_fixture.h"

#include <cstdio>
#include <unistd.h>

namespace {

// More than three read blocks of records.
constexpr std::uint32_t kRecords = 30000;

class HeldInputTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        startScriptSession("");
        {
            DataTable made(kDriverName, file().c_str(), false);
            structure(made, {field("NAME", kFieldCharacter, 12)});
        }
        DataTable table(kDriverName, file().c_str(), false);
        ASSERT_TRUE(table.holdFiles(true));
        for (std::uint32_t n = 1; n <= kRecords; ++n)
            ASSERT_TRUE(put(table, "NAME", std::to_string(n).c_str()) && table.appendRecord());
        ASSERT_TRUE(table.releaseFiles());
        endScriptSession();
    }
    std::string file() const { return path("in.dbf"); }

    // Walks n records of a held table; the number of the last one read.
    static std::uint32_t walk(DataTable& table, std::uint32_t n, bool first) {
        bool more = first ? table.firstRecord() : table.nextRecord();
        for (std::uint32_t i = 1; more && i < n; ++i)
            more = table.nextRecord();
        return more ? static_cast<std::uint32_t>(std::stoul(get(table, "NAME"))) : 0;
    }
};

TEST_F(HeldInputTest, AFileTakenAwayDuringTheRunIsNamedOnceAndTheWalkStops) {
    const std::string changed = "message 0x1030 \"ReadRecord\" \"" + file() +
                                " was deleted, replaced or cut short by another program during the run\" -> OK\n";
    const std::function<void()> changes[] = {
        [&] { ASSERT_EQ(truncate(file().c_str(), 300000), 0); },
        [&] { ASSERT_EQ(std::remove(file().c_str()), 0); },
        [&] {
            writeFile(path("other.dbf"), readFile(file()));
            ASSERT_EQ(std::rename(path("other.dbf").c_str(), file().c_str()), 0);
        },
    };
    const std::string original = readFile(file());
    for (const auto& change : changes) {
        writeFile(file(), original);
        startScriptSession("answer OK\n");
        DataTable table(kDriverName, file().c_str(), false);
        ASSERT_TRUE(table.holdFiles(false));
        ASSERT_EQ(walk(table, 100, true), 100u);
        change();
        std::uint32_t read = 100;
        while (table.nextRecord())
            ++read;
        EXPECT_LT(read, kRecords);
        EXPECT_TRUE(table.broken());
        EXPECT_FALSE(table.releaseFiles()) << "the broken hold is not let go of as whole";
        EXPECT_EQ(takeTranscript(), changed);
        endScriptSession();
    }
}

// The memo file cut short or replaced under a walk is named as the data file is, and the walk stops
// there: no record after it is given with its memo taken as empty.
TEST_F(HeldInputTest, AMemoFileTakenAwayDuringTheRunIsNamedOnceAndTheWalkStops) {
    constexpr std::uint32_t kMemoRecords = 2000;  // a memo block each: several read blocks
    const std::string table = path("memo.dbf"), memo = path("memo.dbt");
    startScriptSession("");
    {
        DataTable made(kDriverName, table.c_str(), false);
        structure(made, {field("NAME", kFieldCharacter, 12), field("NOTE", kFieldMemo, 10)});
    }
    {
        DataTable made(kDriverName, table.c_str(), false);
        ASSERT_TRUE(made.holdFiles(true));
        for (std::uint32_t n = 1; n <= kMemoRecords; ++n)
            ASSERT_TRUE(put(made, "NAME", std::to_string(n).c_str()) &&
                        put(made, "NOTE", ("memo " + std::to_string(n)).c_str()) && made.appendRecord());
        ASSERT_TRUE(made.releaseFiles());
    }
    endScriptSession();
    const std::string original = readFile(memo);
    const std::function<void()> changes[] = {
        [&] { ASSERT_EQ(truncate(memo.c_str(), 300000), 0); },
        [&] {
            writeFile(path("other.dbt"), original);
            ASSERT_EQ(std::rename(path("other.dbt").c_str(), memo.c_str()), 0);
        },
    };
    for (const auto& change : changes) {
        writeFile(memo, original);
        startScriptSession("answer OK\n");
        DataTable walked(kDriverName, table.c_str(), false);
        ASSERT_TRUE(walked.holdFiles(false));
        ASSERT_EQ(walk(walked, 100, true), 100u);
        change();
        std::uint32_t read = 100;
        while (walked.nextRecord()) {
            ++read;
            ASSERT_EQ(get(walked, "NOTE"), "memo " + std::to_string(read)) << "no memo is given empty";
        }
        EXPECT_LT(read, kMemoRecords);
        EXPECT_TRUE(walked.broken());
        EXPECT_EQ(takeTranscript(),
                  "message 0x1030 \"ReadRecord\" \"" + memo +
                      " was deleted, replaced or cut short by another program during the run\" -> OK\n");
        endScriptSession();
    }
}

TEST_F(HeldInputTest, RecordsAnotherProgramAppendsAreReadOn) {
    startScriptSession("");
    DataTable reader(kDriverName, file().c_str(), false);
    ASSERT_TRUE(reader.holdFiles(false));
    ASSERT_EQ(walk(reader, 10, true), 10u);
    {
        DataTable writer(kDriverName, file().c_str(), false);
        ASSERT_TRUE(put(writer, "NAME", "appended") && writer.appendRecord());
    }
    std::uint32_t read = 10;
    std::string last;
    while (reader.nextRecord()) {
        ++read;
        last = get(reader, "NAME");
    }
    EXPECT_EQ(read, kRecords + 1);
    EXPECT_EQ(last, "appended    ");
    EXPECT_FALSE(reader.broken());
    EXPECT_TRUE(reader.releaseFiles());
    EXPECT_EQ(takeTranscript(), "");
}

}  // namespace
