// A process appending records through the table engine, whose writes the platform joins, is killed
// at a random moment: the table still opens, every record its count takes in is whole, and every
// record that was written out before the kill is there.
#include "tests/platform/child_process.h"
#include "tests/quillmox/table/table_fixture.h"

#include <random>

namespace {

constexpr std::uint32_t kWriteOutEvery = 100;

std::string nameOf(std::uint32_t n) { return "name " + std::to_string(n); }

// Appends for ever in a table of its own making, writing out and reporting every kWriteOutEvery.
[[noreturn]] void appendForever(const std::string& file, int report) {
    startScriptSession("");
    DataTable table(kDriverName, file.c_str(), false);
    FieldDescriptor name{};
    name.name = const_cast<char*>("NAME");
    name.type = kFieldCharacter;
    name.picture = const_cast<char*>("");
    name.length = 16;
    if (!table.addField(name) || !table.writeHeader() || !table.readHeader()) _exit(2);
    for (std::uint32_t n = 1;; ++n) {
        if (!table.selectField("NAME") || !table.putFieldText(nameOf(n).c_str()) || !table.appendRecord()) _exit(3);
        if (n % kWriteOutEvery == 0) {
            if (!table.writeOut()) _exit(4);
            if (write(report, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(5);
        }
    }
}

TEST_F(TableTest, AKilledAppenderLeavesAWholeTable) {
    std::mt19937 random(std::random_device{}());
    for (int round = 0; round < 3; ++round) {
        const std::string file = path("crash" + std::to_string(round) + ".dbf");
        const KilledChild appender =
            killAfterReports([&](int report) { appendForever(file, report); }, 2 + random() % 20, random() % 3000);
        EXPECT_TRUE(appender.wasRunning) << "the appender stopped by itself";
        const std::uint32_t written = appender.lastReport;
        ASSERT_GT(written, 0u);

        startScriptSession("");
        DataTable table(kDriverName, file.c_str(), false);
        const std::uint32_t count = table.recordCount();
        EXPECT_GE(count, written);
        std::uint32_t n = 0;
        for (bool more = table.firstRecord(); more; more = table.nextRecord())
            ASSERT_EQ(get(table, "NAME"), (nameOf(++n) + std::string(16, ' ')).substr(0, 16)) << n;
        EXPECT_EQ(n, count);
        endScriptSession();
    }
}

}  // namespace
