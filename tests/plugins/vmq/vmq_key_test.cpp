// Key files: entries in key order by kind, equal keys apart by record number, versions, walking.
#include "tests/plugins/vmq/vmq_peer_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::string, std::uint32_t>>;

// Owns one index handle for its lifetime. The destructor closes it with DeleteIndex, which leaves
// the file on disk, so a test that reopens a path puts the first object in an inner block or uses
// a temporary that ends with its statement.
class KeyFile {
public:
    // A failed open or create doesn't throw; it shows only in error(), so tests about a bad file
    // ask for that right after construction.
    KeyFile(const std::string& path, std::int16_t length, std::int16_t kind, bool create)
        : length_(length), handle_(vmq().CreateIndex(path.c_str(), length, kind, 1, create ? 1 : 0)) {}
    ~KeyFile() { vmq().DeleteIndex(handle_); }
    std::int32_t handle() const { return handle_; }
    std::int16_t error() const { return vmq().GetKeyError(handle_); }
    std::int16_t add(const std::string& key, std::uint32_t record) {
        return vmq().AddKey(handle_, key.c_str(), record);
    }
    std::int16_t remove(const std::string& key, std::uint32_t record) {
        return vmq().RemoveKey(handle_, key.c_str(), record);
    }
    // Every entry, walking forward from FirstKey or backward from LastKey.
    Entries walk(bool forward) const {
        Entries entries;
        // One byte more than the key length, so a key that fills its whole length still has a
        // terminating zero when it is turned into a string.
        std::vector<char> key(static_cast<std::size_t>(length_) + 1, 0);
        std::uint32_t record = 0;
        // Both pairs share one signature, so a single loop serves both directions. An empty file
        // makes the start call return 0 and the walk yields no entries. The walk also moves the
        // handle's current position.
        KeyPositionFn start = forward ? vmq().FirstKey : vmq().LastKey;
        KeyPositionFn step = forward ? vmq().NextKey : vmq().PreviousKey;
        for (bool on = start(handle_, key.data(), &record) != 0; on; on = step(handle_, key.data(), &record) != 0) {
            entries.emplace_back(key.data(), record);
        }
        // A backward walk is turned round so that both directions can be compared with the same
        // expected list, equal keys included.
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
    // Bytes decide, not letters: "Z" is 0x5A and "a" is 0x61, so "Zebra" precedes "apple". The two
    // "apple" entries were added as 9 then 2 and come back as 2 then 9.
    Entries expected{{"Zebra", 4}, {"apple", 2}, {"apple", 9}, {"pear", 1}, {"pear", 3}};
    EXPECT_EQ(keys.walk(true), expected);
    EXPECT_EQ(keys.walk(false), expected);
}

TEST(VmqKeys, IntegerKeysOrderByNumber) {
    ScratchFolder folder;
    KeyFile keys(folder.file("i.key"), 5, kKeyInteger, true);
    // The keys are right-aligned in five characters. Compared as bytes, "  -40" would follow "
    // 12"; as numbers it precedes 9. The empty key comes before even -40, so it isn't ordered as
    // zero.
    for (auto [key, record] : Entries{{"   12", 1}, {"    9", 2}, {"  -40", 3}, {"", 4}, {"  100", 5}, {"    9", 0}}) {
        keys.add(key, record);
    }
    EXPECT_EQ(keys.walk(true),
              (Entries{{"", 4}, {"  -40", 3}, {"    9", 0}, {"    9", 2}, {"   12", 1}, {"  100", 5}}));
}

// Dates take the integer kind; their keys are the date texts in the system date order.
TEST(VmqKeys, DateKeysOrderAsDates) {
    // Puts the month-first order in force for the test, since the driver reads the key texts by
    // the system date order.
    MonthFirstDates dates;
    ScratchFolder folder;
    KeyFile keys(folder.file("d.key"), 10, kKeyInteger, true);
    // As plain text "01/15/2000" would come first and "12/31/1993" last. As dates the order is the
    // reverse for these two, with the empty date ahead of both.
    for (auto [key, record] :
         Entries{{"07/04/1994", 1}, {"12/31/1993", 2}, {"", 3}, {"01/15/2000", 4}, {"02/01/1994", 5}}) {
        keys.add(key, record);
    }
    EXPECT_EQ(keys.walk(true),
              (Entries{{"", 3}, {"12/31/1993", 2}, {"02/01/1994", 5}, {"07/04/1994", 1}, {"01/15/2000", 4}}));
}

TEST(VmqKeys, ManyKeysStayInOrderThroughSplitsAndRemovals) {
    ScratchFolder folder;
    std::string path = folder.file("many.key");
    Entries expected;
    // A fixed seed makes mt19937 give the same keys in each run, so a failure can be repeated.
    std::mt19937 random(7);
    {
        KeyFile keys(path, 40, kKeyText, true);
        // 5000 entries draw on 3000 numbers, so many share their first eight digits and some may
        // share the whole key. The record number still keeps each pair distinct.
        for (std::uint32_t record = 1; record <= 5000; ++record) {
            char key[41];
            std::snprintf(key, sizeof key, "%08u-%u", static_cast<unsigned>(random() % 3000), record % 7);
            ASSERT_NE(keys.add(key, record), 0);
            expected.emplace_back(key, record);
        }
        // Removes entries 0, 3, 6 and so on up to 4998, which is 1667 of the 5000 and leaves 3333.
        // Both the key and its record are given, as equal keys can belong to several records.
        for (std::size_t i = 0; i < expected.size(); i += 3)
            EXPECT_NE(keys.remove(expected[i].first, expected[i].second), 0);
        EXPECT_EQ(keys.remove("not there", 1), 0);
    }
    Entries kept;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (i % 3 != 0)
            kept.push_back(expected[i]);
    }
    // Pairs compare by string first and record second, which is the order the key file promises,
    // so the sorted list serves as the expected walk.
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
    // The buffer carries the sought key in and the found key out, so it is filled again before
    // each new search.
    char key[5] = "bb";
    std::uint32_t record = 0;
    // 1 means an equal key was found. Of the two "bb" entries the search gives the one with the
    // lowest record, 2 rather than 7.
    EXPECT_EQ(vmq().SearchKey(keys.handle(), key, &record), 1);
    EXPECT_EQ(record, 2u);
    std::snprintf(key, sizeof key, "cc");
    // 2 means no equal key exists and the next greater one was taken instead: "cc" leads to "dd".
    // Past the last key, as with "zz", the result is 0.
    EXPECT_EQ(vmq().SearchKey(keys.handle(), key, &record), 2);
    EXPECT_STREQ(key, "dd");
    EXPECT_EQ(record, 4u);
    std::snprintf(key, sizeof key, "zz");
    EXPECT_EQ(vmq().SearchKey(keys.handle(), key, &record), 0);

    // The exact search needs key and record to match, and it sets the position for the steps
    // below: from bb/7 forward to dd/4, back to bb/7, back to bb/2, then nothing before it.
    EXPECT_NE(vmq().SearchExactKey(keys.handle(), "bb", 7), 0);
    EXPECT_NE(vmq().NextKey(keys.handle(), key, &record), 0);
    EXPECT_STREQ(key, "dd");
    EXPECT_NE(vmq().PreviousKey(keys.handle(), key, &record), 0);
    EXPECT_NE(vmq().PreviousKey(keys.handle(), key, &record), 0);
    EXPECT_EQ(record, 2u);
    EXPECT_EQ(vmq().PreviousKey(keys.handle(), key, &record), 0);
    // Record 3 would fall between bb/2 and bb/7, but the exact search takes no neighbour in its
    // place.
    EXPECT_EQ(vmq().SearchExactKey(keys.handle(), "bb", 3), 0);
}

TEST(VmqKeys, DuplicatesCanBeRefused) {
    ScratchFolder folder;
    KeyFile keys(folder.file("d.key"), 4, kKeyText, true);
    EXPECT_NE(keys.add("aa", 1), 0);
    // The switch governs later additions on this handle: with 0 an equal key is refused although
    // its record number differs, and the entry already there stays.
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
    // Clearing works through the open handle, which goes on accepting keys without being reopened.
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
        keys.add("x", 1);
    }
    EXPECT_EQ(KeyFile(path, 8, kKeyText, false).error(), 0);
    // The file keeps its key length and kind. Opening it with another length or kind gives the
    // same error as another format version.
    EXPECT_EQ(KeyFile(path, 9, kKeyText, false).error(), kKeyWrongVersion);
    EXPECT_EQ(KeyFile(path, 8, kKeyInteger, false).error(), kKeyWrongVersion);

    std::string bytes = readFile(path);
    bytes[6] = 3;  // another version of the format
    writeFile(path, bytes);
    EXPECT_EQ(KeyFile(path, 8, kKeyText, false).error(), kKeyWrongVersion);

    writeFile(path, std::string(100, 'n'));  // some other program's file
    EXPECT_EQ(KeyFile(path, 8, kKeyText, false).error(), kKeyWrongVersion);
    EXPECT_EQ(KeyFile(folder.file("missing.key"), 8, kKeyText, false).error(), kKeyErrorReading);

    KeyFile keys(folder.file("r.key"), 8, kKeyText, true);
    EXPECT_EQ(vmq().SetKeyError(keys.handle(), 0), 0);
    EXPECT_EQ(keys.error(), 0);
}

TEST(VmqKeys, HandlesAreSmallAndReused) {
    ScratchFolder folder;
    // Uses the raw calls instead of KeyFile because the test decides itself when each handle is
    // closed.
    std::int32_t first = vmq().CreateIndex(folder.file("a.key").c_str(), 4, kKeyText, 1, 1);
    EXPECT_GE(first, 1);
    EXPECT_LT(first, 100);
    vmq().DeleteIndex(first);
    std::int32_t second = vmq().CreateIndex(folder.file("b.key").c_str(), 4, kKeyText, 1, 1);
    // Closing the first index frees its number, and the next CreateIndex takes it again.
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
