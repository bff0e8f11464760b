// Quillmox's conversions into tables that keep a structural compound index, made by mkcdx (another
// xBase driver's maker of FoxPro tables) and checked by cdxcheck (the same driver's reader): after an
// append of 1,000 records from a CSV file and after a replace, every tag is right; after a kill at a
// random moment of a 100,000-record append, the next run makes the index agree again; a tag on an
// expression this program cannot compute is refused with the table and index left byte for byte.
// Without the two programs the tests skip.
#include "tests/support/file_contents.h"
#include "tests/support/peer_command.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/test_seed.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string toolsFolder() {
    const char* given = std::getenv("FERNWICK_CDX_TOOLS");
    return given != nullptr && *given != 0 ? given : VMQ_CDX_TOOLS;
}

#define REQUIRE_CDX_TOOLS()                                                                                            \
    if (access((toolsFolder() + "/mkcdx").c_str(), X_OK) != 0 ||                                                       \
        access((toolsFolder() + "/cdxcheck").c_str(), X_OK) != 0)                                                      \
    GTEST_SKIP() << "mkcdx and cdxcheck (tables with compound indexes, and their checker) are not in '"                \
                 << toolsFolder() << "'; set FERNWICK_CDX_TOOLS to their folder"

// A CSV line of each table's fields for record n of a run.
std::string custLine(int n) {
    const char* cities[] = {"Paris", "Zagreb", "Berlin", "Aachen", "K\xF6ln", "Lima"};
    char line[128];
    std::snprintf(line, sizeof line, "%s%05d,%s,%.2f,%02d/%02d/%04d,%c\n", n % 3 == 0 ? "new" : "New", n * 7919 % 99991,
                  cities[n % 6], (n * 37 % 400) * 0.5 - 50, 1 + n % 12, 1 + n % 28, 1950 + n % 70,
                  n % 4 == 0 ? 'F' : 'T');
    return line;
}
std::string notesLine(int n) {
    const char* cities[] = {"Rome", "Bern", "Oslo", "Kyiv", "Lima", "Acre", "Baku"};
    char line[128];
    std::snprintf(line, sizeof line, "%d,%s,%s,\"memo %d\"\n", n * 131 % 99991 - 500,
                  std::string("zyxwvutsrqpo").substr(static_cast<std::size_t>(n % 12)).c_str(), cities[n * 5 % 7], n);
    return line;
}
std::string vfpLine(int n) {
    char line[128];
    std::snprintf(line, sizeof line, "%d,%02d/%02d/%04d 10:11:12,n%d,note %d\n", n * 7919 % 200003 - 100000, 1 + n % 12,
                  1 + n % 28, 2000 + n % 30, n % 97, n);
    return line;
}
std::string bigLine(int n) {
    char line[128];
    std::snprintf(line, sizeof line, "J%07lld,%d,%02d/%02d/%04d\n", n * 104729LL % 9999991, n * 7 % 9000, 1 + n % 12,
                  1 + n % 28, 1990 + n % 40);
    return line;
}

struct Table {
    const char* name;
    const char* header;
    std::string (*line)(int);
};
const Table kTables[] = {
    {"cust", "NAME,CITY,AMOUNT,BORN,ACTIVE\n", custLine},
    {"notes", "ID,NAME,CITY,TEXT\n", notesLine},
    {"vfp", "ID,WHEN,NAME,NOTE\n", vfpLine},
    {"big", "CODE,QTY,DAY\n", bigLine},
};

class ProductionIndexTest : public ::testing::TestWithParam<Table> {
protected:
    void SetUp() override {
        if (access((toolsFolder() + "/mkcdx").c_str(), X_OK) != 0)
            return;
        int status = -1;
        runCommand("'" + toolsFolder() + "/mkcdx' '" + folder_.path() + "' 2>&1", &status);
        ASSERT_EQ(status, 0);
        writeFile(settings_.file("WIN.INI"), "[intl]\r\niDate=0\r\n");
    }

    std::string table() const { return folder_.file(GetParam().name); }

    // A CSV file of count records, the first numbered from.
    std::string csv(const std::string& name, int from, int count) const {
        std::string text = GetParam().header;
        for (int n = from; n < from + count; ++n)
            text += GetParam().line(n);
        writeFile(folder_.file(name), text);
        return folder_.file(name);
    }

    // quillmox --convert of the CSV file into the table; the exit status, and its messages in words.
    int convert(const std::string& input, const char* mode, std::string* words = nullptr) const {
        int status = -1;
        const std::string out =
            runCommand("cd '" + folder_.path() + "' && '" + std::string(QUILLMOX_PROGRAM) + "' --convert '" + input +
                           "' '" + table() + ".dbf' " + mode + " --header --date-order mdy --charset ansi 2>&1",
                       &status);
        if (words != nullptr)
            *words = out;
        return status;
    }

    // cdxcheck's verdict on the table: every tag right.
    void expectRight() const {
        int status = -1;
        const std::string report = runCommand("'" + toolsFolder() + "/cdxcheck' '" + table() + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << report;
        EXPECT_NE(report.find("\nOK\n"), std::string::npos) << report;
    }

    std::uint32_t records() const {
        const std::string bytes = readFile(table() + ".dbf");
        std::uint32_t count = 0;
        for (int at = 7; at >= 4; --at)
            count = count << 8 | static_cast<unsigned char>(bytes[static_cast<std::size_t>(at)]);
        return count;
    }

    ScratchFolder folder_;
    SettingsFolder settings_;
};

TEST_P(ProductionIndexTest, AppendedAndReplacedRecordsKeepEveryTagRight) {
    REQUIRE_CDX_TOOLS();
    const std::uint32_t before = records();
    std::string words;
    ASSERT_EQ(convert(csv("append.csv", 1, 1000), "--append", &words), 0) << words;
    EXPECT_EQ(records(), before + 1000);
    expectRight();
    ASSERT_EQ(convert(csv("replace.csv", 5000, 1000), "--replace", &words), 0) << words;
    EXPECT_EQ(records(), 1000u);
    expectRight();
}

// Where the header of the first tag lies: the record number of the first entry of the tag
// directory, a leaf at 1024 whose entries are packed from byte 24 on, their width at 23 and the
// mask of their record numbers at 14.
std::size_t firstTagHeader(const std::string& index) {
    auto byte = [&index](std::size_t at) { return static_cast<std::uint32_t>(static_cast<unsigned char>(index[at])); };
    const std::size_t leaf = 1024;
    const std::uint32_t width = byte(leaf + 23);
    const std::uint32_t mask = byte(leaf + 14) | byte(leaf + 15) << 8 | byte(leaf + 16) << 16 | byte(leaf + 17) << 24;
    std::uint64_t entry = 0;
    for (std::uint32_t at = width; at-- > 0;)
        entry = entry << 8 | byte(leaf + 24 + at);
    return static_cast<std::size_t>(entry & mask);
}

// How often a killer looks at the table it waits to grow.
constexpr useconds_t kPollInterval = 200;
// The records of the run that is killed.
constexpr int kManyRecords = 100000;
// The most a killer waits after the count it wanted: the count grows by a write-back of records at a
// time, and the run's index is written at its end.
constexpr useconds_t kLongestPause = 100000;

// Runs quillmox in a child process and kills it pause microseconds after the table counts at least
// wanted records (or once the child ended); whether it was still running to be killed.
bool killedConvert(const std::function<void()>& exec, const std::function<std::uint32_t()>& records,
                   std::uint32_t wanted, useconds_t pause) {
    const pid_t child = fork();
    if (child == 0) {
        exec();
        _exit(127);
    }
    int status = 0;
    while (records() < wanted && waitpid(child, &status, WNOHANG) == 0)
        usleep(kPollInterval);
    usleep(pause);
    const bool running = kill(child, SIGKILL) == 0;
    waitpid(child, &status, 0);
    return running && WIFSIGNALED(status);
}

TEST_P(ProductionIndexTest, AKilledAppendIsMadeGoodByTheNextRun) {
    REQUIRE_CDX_TOOLS();
    const std::uint32_t seed = testSeed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const std::string input = csv("many.csv", 1, kManyRecords);
    const std::string output = table() + ".dbf";
    const std::string settings = settings_.path();
    const std::uint32_t before = records();
    // Somewhere among the records the run appends: the table's count grows a write-back at a time.
    const auto wanted = static_cast<std::uint32_t>(before + 1 + random() % (kManyRecords - 1000));
    const bool killed = killedConvert(
        [&] {
            if (chdir(folder_.path().c_str()) != 0 || setenv("FERNWICK_WINDIR", settings.c_str(), 1) != 0 ||
                freopen("/dev/null", "w", stderr) == nullptr)
                _exit(126);
            execl(QUILLMOX_PROGRAM, QUILLMOX_PROGRAM, "--convert", input.c_str(), output.c_str(), "--append",
                  "--header", "--date-order", "mdy", "--charset", "ansi", nullptr);
        },
        [this] { return records(); }, wanted, static_cast<useconds_t>(random() % kLongestPause));
    const std::uint32_t left = records();
    std::cout << (killed ? "killed with " : "ended by itself with ") << left << " records, waiting for " << wanted
              << "\n";
    std::string words;
    ASSERT_EQ(convert(csv("next.csv", 200000, 10), "--append", &words), 0) << words;
    // A run killed before its last record leaves the index without the keys of those it wrote (they
    // are written at its end), which the next run makes good; one killed after all may have written
    // them.
    if (killed && left > before && left < before + kManyRecords) {
        EXPECT_NE(words.find(" of " + std::string(GetParam().name) + ".cdx did not agree with the table's " +
                             std::to_string(left) + " records; they have been made anew."),
                  std::string::npos)
            << words;
    }
    EXPECT_EQ(records(), left + 10);
    expectRight();
}

TEST_P(ProductionIndexTest, ATagOnAnExpressionItCannotComputeLeavesTheTableAsItWas) {
    REQUIRE_CDX_TOOLS();
    // The first tag's key expression becomes SOUNDEX of it, its length told in the tag's header.
    std::string index = readFile(table() + ".cdx");
    const std::size_t header = firstTagHeader(index);
    ASSERT_GT(header, 0u);
    ASSERT_LT(header + 1024, index.size());
    const std::size_t pool = header + 512;
    const std::string expression = "SOUNDEX(" + std::string(index.c_str() + pool) + ")";
    index.replace(pool, expression.size() + 1, expression + '\0');
    index[header + 510] = static_cast<char>(expression.size() + 1);
    index[header + 511] = 0;
    writeFile(table() + ".cdx", index);
    const std::string data = readFile(table() + ".dbf");
    std::string words;
    EXPECT_EQ(convert(csv("append.csv", 1, 10), "--append", &words), 1);
    EXPECT_NE(
        words.find(" is built on " + expression + ", which this program cannot compute; the table was not changed"),
        std::string::npos)
        << words;
    EXPECT_EQ(readFile(table() + ".cdx"), index);
    EXPECT_EQ(readFile(table() + ".dbf"), data);
}

INSTANTIATE_TEST_SUITE_P(MkcdxTables, ProductionIndexTest, ::testing::ValuesIn(kTables),
                         [](const ::testing::TestParamInfo<Table>& table) { return std::string(table.param.name); });

}  // namespace
