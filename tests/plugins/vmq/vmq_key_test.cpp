// Key files: entries in key order by kind, equal keys apart by record number, versions, walking.
#include "platform/file/write_fault.h"
#include "tests/plugins/vmq/vmq_peer_support.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::string, std::uint32_t>>;

// Owns one driver handle: the constructor takes it from CreateIndex and the destructor gives it to
// DeleteIndex, so an inner block or a temporary closes the file before a test reads, rewrites or
// reopens it. A failed open does not throw; it shows only in error().
class KeyFile {
public:
    KeyFile(const std::string& path, std::int16_t length, std::int16_t kind, bool create)
        : length_(length), handle_(vmq().CreateIndex(path.c_str(), length, kind, 1, create ? 1 : 0)) {}
    // DeleteIndex ends the handle but leaves the file on disk: tests open the same path again
    // after this has run.
    ~KeyFile() { vmq().DeleteIndex(handle_); }
    std::int32_t handle() const { return handle_; }
    std::int16_t error() const { return vmq().GetKeyError(handle_); }
    // Nonzero means the entry was added and 0 that it was refused, the reverse of the memo and
    // table calls, where 0 is success. remove() follows the same rule.
    std::int16_t add(const std::string& key, std::uint32_t record) {
        return vmq().AddKey(handle_, key.c_str(), record);
    }
    std::int16_t remove(const std::string& key, std::uint32_t record) {
        return vmq().RemoveKey(handle_, key.c_str(), record);
    }
    // Every entry, walking forward from FirstKey or backward from LastKey.
    Entries walk(bool forward) const {
        Entries entries;
        // One byte more than the key length, for the terminating zero of a key that fills its
        // whole width.
        std::vector<char> key(static_cast<std::size_t>(length_) + 1, 0);
        std::uint32_t record = 0;
        KeyPositionFn start = forward ? vmq().FirstKey : vmq().LastKey;
        KeyPositionFn step = forward ? vmq().NextKey : vmq().PreviousKey;
        // The start call returns 0 for an empty file, so the body never runs. Each step overwrites
        // the key and record of the entry before, which is why they are copied into the list
        // first.
        for (bool on = start(handle_, key.data(), &record) != 0; on; on = step(handle_, key.data(), &record) != 0) {
            entries.emplace_back(key.data(), record);
        }
        // A backward walk is turned round so that both directions can be compared with the same
        // ascending list.
        if (!forward)
            std::reverse(entries.begin(), entries.end());
        return entries;
    }

private:
    std::int16_t length_;
    std::int32_t handle_;
};

TEST(VmqKeys, TextKeysOrderByBytesAndEqualKeysByRecord) {
    ScratchFolder folder;
    KeyFile keys(folder.file("t.key"), 6, kKeyText, true);
    ASSERT_EQ(keys.error(), 0);
    for (auto [key, record] : Entries{{"pear", 3}, {"apple", 9}, {"pear", 1}, {"Zebra", 4}, {"apple", 2}}) {
        EXPECT_NE(keys.add(key, record), 0);
    }
    // Byte order puts "Zebra" first, since 'Z' (0x5A) is below 'a' (0x61). "pear" with record 1
    // comes before record 3 although it was added later.
    Entries expected{{"Zebra", 4}, {"apple", 2}, {"apple", 9}, {"pear", 1}, {"pear", 3}};
    EXPECT_EQ(keys.walk(true), expected);
    EXPECT_EQ(keys.walk(false), expected);
}

TEST(VmqKeys, IntegerKeysOrderByNumber) {
    ScratchFolder folder;
    KeyFile keys(folder.file("i.key"), 5, kKeyInteger, true);
    // The key "  -40" tells number order from byte order: '-' (0x2D) is above the blank (0x20), so
    // as bytes it would follow "   12", while as a number it comes before "    9". The empty key
    // sorts ahead even of negative numbers, and 0 is accepted as a record number.
    for (auto [key, record] : Entries{{"   12", 1}, {"    9", 2}, {"  -40", 3}, {"", 4}, {"  100", 5}, {"    9", 0}}) {
        keys.add(key, record);
    }
    EXPECT_EQ(keys.walk(true),
              (Entries{{"", 4}, {"  -40", 3}, {"    9", 0}, {"    9", 2}, {"   12", 1}, {"  100", 5}}));
}

// Dates take the integer kind; their keys are the date texts in the system date order.
TEST(VmqKeys, DateKeysOrderAsDates) {
    // Declared before the key file, so the date order is in force when the first key is added and
    // is given up only after the file is closed.
    MonthFirstDates dates;
    ScratchFolder folder;
    KeyFile keys(folder.file("d.key"), 10, kKeyInteger, true);
    for (auto [key, record] :
         Entries{{"07/04/1994", 1}, {"12/31/1993", 2}, {"", 3}, {"01/15/2000", 4}, {"02/01/1994", 5}}) {
        keys.add(key, record);
    }
    // As text "01/15/2000" would come first of the dates; as a date it comes last. The empty date
    // sorts ahead of them all.
    EXPECT_EQ(keys.walk(true),
              (Entries{{"", 3}, {"12/31/1993", 2}, {"02/01/1994", 5}, {"07/04/1994", 1}, {"01/15/2000", 4}}));
}

TEST(VmqKeys, ManyKeysStayInOrderThroughSplitsAndRemovals) {
    ScratchFolder folder;
    std::string path = folder.file("many.key");
    Entries expected;
    // The standard fixes the output of mt19937 for a given seed, so each run builds the same keys
    // in the same order.
    std::mt19937 random(7);
    {
        KeyFile keys(path, 40, kKeyText, true);
        for (std::uint32_t record = 1; record <= 5000; ++record) {
            char key[41];
            // At most 3000 * 7 = 21000 different keys for 5000 entries, so some are likely to
            // repeat and differ by record number alone. A key takes 10 characters, well inside the
            // width of 40.
            std::snprintf(key, sizeof key, "%08u-%u", static_cast<unsigned>(random() % 3000), record % 7);
            ASSERT_NE(keys.add(key, record), 0);
            expected.emplace_back(key, record);
        }
        // Takes out indexes 0, 3, 6 and so on up to 4998, which is 1667 entries, and leaves 3333.
        // Key and record are both given, so an equal key with another record has to stay.
        for (std::size_t i = 0; i < expected.size(); i += 3)
            EXPECT_NE(keys.remove(expected[i].first, expected[i].second), 0);
        EXPECT_EQ(keys.remove("not there", 1), 0);
    }
    Entries kept;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (i % 3 != 0)
            kept.push_back(expected[i]);
    }
    // Pairs sort by key bytes and then by record, the same order the text kind promises, so the
    // sorted list can serve as the expected walk.
    std::sort(kept.begin(), kept.end());
    KeyFile reopened(path, 40, kKeyText, false);  // the entries are on disk
    ASSERT_EQ(reopened.error(), 0);
    EXPECT_EQ(reopened.walk(true), kept);
    EXPECT_EQ(reopened.walk(false), kept);
}

TEST(VmqKeys, SearchesPositionTheWalk) {
    ScratchFolder folder;
    KeyFile keys(folder.file("s.key"), 4, kKeyText, true);
    for (auto [key, record] : Entries{{"bb", 2}, {"dd", 4}, {"bb", 7}, {"ff", 6}})
        keys.add(key, record);
    char key[5] = "bb";
    std::uint32_t record = 0;
    // SearchKey returns 1 for a key that is there, 2 when it stops at the next greater one and 0
    // when there is none. Among equal keys it stops at the lowest record, here 2 and not 7.
    EXPECT_EQ(vmq().SearchKey(keys.handle(), key, &record), 1);
    EXPECT_EQ(record, 2u);
    std::snprintf(key, sizeof key, "cc");
    // The key buffer is both input and output: "cc" goes in and the key found, "dd", comes back in
    // its place.
    EXPECT_EQ(vmq().SearchKey(keys.handle(), key, &record), 2);
    EXPECT_STREQ(key, "dd");
    EXPECT_EQ(record, 4u);
    std::snprintf(key, sizeof key, "zz");
    EXPECT_EQ(vmq().SearchKey(keys.handle(), key, &record), 0);

    // An exact search names key and record together and sets the position, so the steps below run
    // from "bb" with record 7: forward to "dd", back to record 7, back to record 2, then 0 at the
    // start of the file.
    EXPECT_NE(vmq().SearchExactKey(keys.handle(), "bb", 7), 0);
    EXPECT_NE(vmq().NextKey(keys.handle(), key, &record), 0);
    EXPECT_STREQ(key, "dd");
    EXPECT_NE(vmq().PreviousKey(keys.handle(), key, &record), 0);
    EXPECT_NE(vmq().PreviousKey(keys.handle(), key, &record), 0);
    EXPECT_EQ(record, 2u);
    EXPECT_EQ(vmq().PreviousKey(keys.handle(), key, &record), 0);
    // The key exists, but not with record 3, so the exact search fails.
    EXPECT_EQ(vmq().SearchExactKey(keys.handle(), "bb", 3), 0);
}

TEST(VmqKeys, DuplicatesCanBeRefused) {
    ScratchFolder folder;
    KeyFile keys(folder.file("d.key"), 4, kKeyText, true);
    EXPECT_NE(keys.add("aa", 1), 0);
    // The switch acts on later additions through this handle. Record 2 is refused while it is off,
    // and record 3 is accepted once it is on again.
    vmq().SetKeyDupes(keys.handle(), 0);
    EXPECT_EQ(keys.add("aa", 2), 0);
    vmq().SetKeyDupes(keys.handle(), 1);
    EXPECT_NE(keys.add("aa", 3), 0);
    EXPECT_EQ(keys.walk(true), (Entries{{"aa", 1}, {"aa", 3}}));
}

TEST(VmqKeys, ClearLeavesAnEmptyUsableFile) {
    ScratchFolder folder;
    KeyFile keys(folder.file("c.key"), 4, kKeyText, true);
    keys.add("aa", 1);
    // The handle stays open through the clearing, and the addition below goes through it without a
    // new CreateIndex.
    EXPECT_NE(vmq().ClearKeyFile(keys.handle()), 0);
    EXPECT_TRUE(keys.walk(true).empty());
    keys.add("bb", 2);
    EXPECT_EQ(keys.walk(true), (Entries{{"bb", 2}}));
}

TEST(VmqKeys, OtherVersionsAndBrokenFilesAreReported) {
    ScratchFolder folder;
    std::string path = folder.file("v.key");
    {
        KeyFile keys(path, 8, kKeyText, true);
        // This single addition after creation gives the two header halves different trees: the
        // earlier one names the empty tree, the later one the tree with "x". The torn header case
        // below relies on it.
        keys.add("x", 1);
    }
    EXPECT_EQ(KeyFile(path, 8, kKeyText, false).error(), 0);
    // Key length and kind have to match those the file was made with. A mismatch is reported as a
    // wrong version, not as a reading error.
    EXPECT_EQ(KeyFile(path, 9, kKeyText, false).error(), kKeyWrongVersion);
    EXPECT_EQ(KeyFile(path, 8, kKeyInteger, false).error(), kKeyWrongVersion);

    // The header's two halves: the one written last (the greater number at 28) names the tree.
    const std::string bytes = readFile(path);
    // Compares one byte of each number, which is enough while the numbers are as small as they are
    // after one addition. The result is the offset of the newer half, 0 or 2048.
    const std::size_t latest =
        static_cast<unsigned char>(bytes[28]) > static_cast<unsigned char>(bytes[2048 + 28]) ? 0 : 2048;
    std::string older = bytes;
    older[6] = 2;  // the format before, whose pages could be written over in place, with one header
    std::fill(older.begin() + 2048, older.begin() + 4096, '\0');
    writeFile(path, older);
    EXPECT_EQ(KeyFile(path, 8, kKeyText, false).error(), kKeyWrongVersion);
    std::string torn = bytes;
    torn[latest + 16] ^= 1;  // the last header not written whole: the one before stands
    writeFile(path, torn);
    {
        KeyFile before(path, 8, kKeyText, false);
        EXPECT_EQ(before.error(), 0);
        EXPECT_TRUE(before.walk(true).empty()) << "the tree of the header before, made empty";
    }
    // The offset of the other half: 2048 - 0 = 2048, or 2048 - 2048 = 0. The newer half is still
    // damaged from the step above, so now neither can be used.
    torn[(2048 - latest) + 16] ^= 1;  // neither whole
    writeFile(path, torn);
    EXPECT_EQ(KeyFile(path, 8, kKeyText, false).error(), kKeyErrorReading);
    std::string root = bytes;
    // The byte at 12 of the newer header is the root's page number, and pages are 4096 bytes long:
    // page 2 would put the changed byte at 2 * 4096 + 20 = 8212. Both headers are intact here, so
    // the error comes from the page alone.
    root[static_cast<unsigned char>(bytes[latest + 12]) * 4096 + 20] ^= 1;  // the root page not written whole
    writeFile(path, root);
    EXPECT_EQ(KeyFile(path, 8, kKeyText, false).error(), kKeyErrorReading);

    writeFile(path, std::string(100, 'n'));  // some other program's file
    EXPECT_EQ(KeyFile(path, 8, kKeyText, false).error(), kKeyWrongVersion);
    EXPECT_EQ(KeyFile(folder.file("missing.key"), 8, kKeyText, false).error(), kKeyErrorReading);

    KeyFile keys(folder.file("r.key"), 8, kKeyText, true);
    EXPECT_EQ(vmq().SetKeyError(keys.handle(), 0), 0);
    EXPECT_EQ(keys.error(), 0);
}

TEST(VmqKeys, HandlesAreSmallAndReused) {
    ScratchFolder folder;
    // Calls the driver directly instead of using KeyFile, because the handle has to be closed in
    // the middle of the test and then used again.
    std::int32_t first = vmq().CreateIndex(folder.file("a.key").c_str(), 4, kKeyText, 1, 1);
    EXPECT_GE(first, 1);
    EXPECT_LT(first, 100);
    vmq().DeleteIndex(first);
    std::int32_t second = vmq().CreateIndex(folder.file("b.key").c_str(), 4, kKeyText, 1, 1);
    EXPECT_EQ(second, first);
    vmq().DeleteIndex(second);
    EXPECT_EQ(vmq().GetKeyError(second), kKeyErrorReading);  // a closed handle
    char key[5] = {};
    std::uint32_t record = 0;
    EXPECT_EQ(vmq().FirstKey(second, key, &record), 0);
}

TEST(VmqKeys, IndexFileNamesAreTheEnginesRule) {
    char name[kDriverNameBufferSize] = {};
    EXPECT_EQ(vmq().GetIndexFileName(name, "orders.dat", nullptr), 0);
}

}  // namespace

namespace {

std::int16_t setRecordCount(std::int32_t handle, std::uint32_t count) {
    return reinterpret_cast<SetKeyRecordCountFn>(driverSymbol(kSetKeyRecordCountName))(handle, count);
}
std::uint32_t recordCountOf(std::int32_t handle) {
    // Starts at a value no test stores, so a call that leaves the count untouched cannot pass for
    // a count of 0.
    std::uint32_t count = UINT32_MAX;
    EXPECT_NE(reinterpret_cast<GetKeyRecordCountFn>(driverSymbol(kGetKeyRecordCountName))(handle, &count), 0);
    return count;
}

Entries numbered(std::uint32_t from, std::uint32_t to) {
    Entries entries;
    for (std::uint32_t record = from; record <= to; ++record) {
        char key[9];
        // 7919 shares no factor with 100000, so the keys for records 1 to 700 are all different.
        // Record 1 gives 00007919, and record 13 gives 102947 % 100000 = 00002947, which sorts
        // before it.
        std::snprintf(key, sizeof key, "%08u", record * 7919 % 100000);  // in no order
        entries.emplace_back(key, record);
    }
    return entries;
}

// A stop inside any write of a change leaves the tree the header named before, whole, with its
// record count, or the changed one: no page the header reaches is written over before the header
// names the pages that replace it, and the header comes after them.
TEST(VmqKeys, AStopInsideAnyWriteLeavesTheOldTreeOrTheNewOne) {
    ScratchFolder folder;
    const std::string path = folder.file("stop.key");
    Entries old = numbered(1, 300);  // more than one leaf: splits follow
    {
        KeyFile keys(path, 8, kKeyText, true);
        for (const auto& [key, record] : old)
            keys.add(key, record);
        // The count of 300 marks the old tree. The check after each stop uses it to decide which
        // entries to expect.
        ASSERT_NE(setRecordCount(keys.handle(), 300), 0);
    }
    const std::string before = readFile(path);
    Entries all = old;
    const Entries added = numbered(301, 700);
    all.insert(all.end(), added.begin(), added.end());
    std::sort(old.begin(), old.end());
    std::sort(all.begin(), all.end());
    int stops = 0;
    // Each round restores the old file and stops the change one write later than the round before.
    // The loop ends with the first round in which the change runs to its end.
    for (std::uint64_t nth = 1;; ++nth) {
        writeFile(path, before);
        // The change runs in a child because the stop ends the process; the parent lives on to
        // inspect the file left behind.
        const int code = exitOfChild([&] {
            KeyFile keys(path, 8, kKeyText, false);
            // Armed only after the file is open, so the writes counted are those of the change and
            // not any made on opening.
            armWriteFault(nth, WriteFaultAction::Stop, 0, 100);
            for (const auto& [key, record] : added)
                keys.add(key, record);
            // The new count is told after the 400 additions, and entries and count must become
            // visible together: a file that still says 300 may show none of the additions.
            setRecordCount(keys.handle(), 700);
            // Disarmed before the KeyFile is destroyed at the end of the block, so closing the
            // file cannot set off the fault.
            disarmWriteFault();
            return 0;
        });
        KeyFile reopened(path, 8, kKeyText, false);
        ASSERT_EQ(reopened.error(), 0) << "write " << nth;
        const std::uint32_t count = recordCountOf(reopened.handle());
        EXPECT_EQ(reopened.walk(true), count == 300 ? old : all) << "write " << nth << ", count " << count;
        if (code != kWriteFaultExitCode) {
            EXPECT_EQ(count, 700u);
            break;
        }
        ++stops;
    }
    // If the fault never fired, the loop would end in its first round and prove nothing about
    // stops; this makes such a run fail.
    EXPECT_GE(stops, 3) << "the pages and the header took several writes";
}

// The count a key file was last told comes back when it is opened again; a new one holds none.
TEST(VmqKeys, TheRecordCountOfTheTableIsKept) {
    ScratchFolder folder;
    const std::string path = folder.file("count.key");
    {
        KeyFile keys(path, 8, kKeyText, true);
        EXPECT_EQ(recordCountOf(keys.handle()), 0u);
        keys.add("a", 1);
        // 42 differs on purpose from the single entry, which shows that the count is kept as told
        // and not worked out from the tree.
        ASSERT_NE(setRecordCount(keys.handle(), 42), 0);
    }
    KeyFile reopened(path, 8, kKeyText, false);
    EXPECT_EQ(recordCountOf(reopened.handle()), 42u);
    EXPECT_EQ(reopened.walk(true), (Entries{{"a", 1}}));
}

// A key file of this driver, of any version, one cut to nothing and one stopped before its header
// are key files; another program's file of the name is not.
TEST(VmqKeys, AnotherProgramsFileIsNoKeyFile) {
    ScratchFolder folder;
    const auto isKeyFile = reinterpret_cast<IsKeyFileFn>(driverSymbol(kIsKeyFileName));
    const std::string made = folder.file("made.key");
    { KeyFile keys(made, 8, kKeyText, true); }
    std::string older = readFile(made);
    // Byte 6 holds the format version. Such a file cannot be opened as a key file, yet it still
    // has to be recognised as one.
    older[6] = 2;
    std::string beforeHeader = readFile(made);
    // Blanks both header halves, which together fill the first 4096 bytes.
    std::fill(beforeHeader.begin(), beforeHeader.begin() + 4096, '\0');
    const struct {
        const char* name;
        std::string bytes;
        bool keyFile;
    } cases[] = {
        {"made.key", readFile(made), true},
        {"older.key", older, true},
        {"cut.key", "", true},
        {"early.key", beforeHeader, true},
        {"text.csv", "\"a\",\"b\"\r\n", false},
        {"table.dbf", std::string(8192, '\x03'), false},
    };
    // The contents were read when the table of cases was built, so writing over made.key here does
    // no harm.
    for (const auto& c : cases) {
        writeFile(folder.file(c.name), c.bytes);
        EXPECT_EQ(isKeyFile(folder.file(c.name).c_str()), c.keyFile ? 1 : 0) << c.name;
    }
    // A file that is not there gives 0, while one that exists and is empty gives 1.
    EXPECT_EQ(isKeyFile(folder.file("missing").c_str()), 0);
}

}  // namespace
