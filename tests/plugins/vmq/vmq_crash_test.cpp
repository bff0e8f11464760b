// A process appending records is killed at a random moment: every append that had returned is in the
// table, which opens in the driver and in dbfread.
#include "tests/plugins/vmq/vmq_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/test_seed.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <random>
#include <unistd.h>

namespace {

[[noreturn]] void appendForever(const std::string& path, int report) {
    TestTable table(path);
    if (table.open() != 0)
        _exit(2);
    for (std::uint32_t n = 1;; ++n) {
        table.blank();
        table.put("ID", std::to_string(n));
        table.put("NAME", "name " + std::to_string(n));
        if (table.append() != 0 || table.number() != n)
            _exit(3);
        if (write(report, &n, sizeof n) != static_cast<ssize_t>(sizeof n))
            _exit(4);
    }
}

TEST(VmqCrash, KilledAppenderLosesNothingThatReturned) {
    const std::uint32_t seed = testSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const bool peer = debianPythonHas("dbfread");
    for (int round = 0; round < 3; ++round) {
        ScratchFolder folder;
        std::string path = folder.file("crash.dbf");
        TestTable table(path);
        ASSERT_EQ(table.create({{"ID", kFieldNumeric, 8}, {"NAME", kFieldCharacter, 16}}), 0);
        const KilledChild appender =
            killAfterReports([&](int report) { appendForever(path, report); },
                             static_cast<std::uint32_t>(50 + random() % 400), static_cast<useconds_t>(random() % 2000));
        EXPECT_TRUE(appender.wasRunning) << "the appender stopped by itself";
        const std::uint32_t last = appender.lastReport;
        ASSERT_GT(last, 0u);

        TestTable reopened(path);
        ASSERT_EQ(reopened.open(), 0);
        EXPECT_GE(reopened.count(), last);
        EXPECT_LE(reopened.count(), last + 1);  // one more may have returned without being reported
        for (std::uint32_t n = 1; n <= reopened.count(); ++n) {
            ASSERT_EQ(reopened.read(n), 0) << n;
            ASSERT_EQ(reopened.get("NAME"), ("name " + std::to_string(n) + "                ").substr(0, 16));
        }
        if (peer) {
            std::string script = "import dbfread; t = dbfread.DBF('" + path +
                                 "'); r = list(t); print(len(r), all(int(x['ID']) == i + 1 and x['NAME'] == "
                                 "'name %d' % (i + 1) for i, x in enumerate(r)))";
            std::string out = runCommand(std::string(kDebianPython) + " -c \"" + script + "\" 2>&1");
            // dbfread reads up to the end-of-file mark, so a record whose append was cut off between
            // its bytes and the new count may show there one step ahead of the header's count.
            unsigned long seen = std::strtoul(out.c_str(), nullptr, 10);
            EXPECT_TRUE(out.ends_with(" True\n")) << out;
            EXPECT_GE(seen, last) << out;
            EXPECT_LE(seen, reopened.count() + 1) << out;
        }
    }
}

}  // namespace
