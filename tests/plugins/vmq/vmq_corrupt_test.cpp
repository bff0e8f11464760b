// Damaged tables and memo files: an error status or what is sound, never a read past the data.
#include "tests/plugins/vmq/vmq_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A table of one field NAME C(4) with three records "aaaa", "bbbb", "cccc".
std::string soundTable(ScratchFolder& folder) {
    TestTable table(folder.file("sound.dbf"));
    // Checks here are EXPECT, since the fatal ASSERT macros return without a value and cannot be
    // used in a function that returns a string.
    EXPECT_EQ(table.create({{"NAME", kFieldCharacter, 4}}), 0);
    for (const char* name : {"aaaa", "bbbb", "cccc"}) {
        table.blank();
        table.put("NAME", name);
        EXPECT_EQ(table.append(), 0);
    }
    // The bytes are handed back for a test to damage and write under another name; sound.dbf
    // itself stays in the folder.
    return readFile(table.path());
}

// 32 bytes of file header, one 32-byte field descriptor and the one-byte terminator at offset 64.
constexpr std::size_t kHeader = 65;
// The deletion mark and the four characters of NAME, so record n starts at kHeader + (n - 1) *
// kRecord: 65, 70 and 75.
constexpr std::size_t kRecord = 5;

TEST(VmqCorrupt, CountAboveTheRecordsPresentReadsWhatIsThere) {
    ScratchFolder folder;
    std::string bytes = soundTable(folder);
    // Offset 4 is the low byte of the little-endian record count; the higher bytes are zero
    // already.
    bytes[4] = 9;  // nine records claimed
    struct Case {
        const char* what;
        std::string bytes;
        std::uint32_t present;
    };
    // What fits after the header decides, not the claimed nine: the cut table has 65 + 10 + 3 = 78
    // bytes, so 13 bytes of records give two whole ones and three bytes over.
    const Case cases[] = {
        {"count too high", bytes, 3},
        {"truncated last record", bytes.substr(0, kHeader + 2 * kRecord + 3), 2},
        {"records gone", bytes.substr(0, kHeader), 0},
    };
    for (const Case& c : cases) {
        std::string path = folder.file("count.dbf");
        writeFile(path, c.bytes);
        TestTable table(path);
        ASSERT_EQ(table.open(), 0) << c.what;
        EXPECT_EQ(table.count(), c.present) << c.what;
        std::uint32_t count = 0;
        ASSERT_EQ(table.recordCount(count), 0);
        EXPECT_EQ(count, c.present) << c.what;
        for (std::uint32_t n = 1; n <= c.present; ++n)
            EXPECT_EQ(table.read(n), 0) << c.what;
        // The first record past those present must be refused although the header still claims it;
        // with no records at all this is record 1.
        EXPECT_EQ(table.read(c.present + 1), kDriverNoRecord) << c.what;
    }
    std::string path = folder.file("count.dbf");
    // The last case left only the bare header in this file, so the full bytes go back first; the
    // message below depends on three records being there.
    writeFile(path, bytes);
    TestTable table(path);
    ASSERT_EQ(table.open(), 0);
    EXPECT_EQ(driverWords(0), "its header counts 9 records, but the file holds only 3 records; those are read");
}

// A count behind its records (a stop between writing them and writing the count) takes in the
// whole records that follow it before the end mark, as readers that stop at the mark read them, and
// an append goes after them; the end mark, a cut record or a byte that is no mark ends them.
TEST(VmqCorrupt, WholeRecordsAfterTheCountBeforeTheEndMarkAreTheTables) {
    ScratchFolder folder;
    std::string bytes = soundTable(folder);
    bytes[4] = 1;  // one record counted, three follow
    std::string unmarked = bytes;
    // Offset 70 is the deletion mark of the second record, so records two and three are still in
    // the file but lie behind the end mark.
    unmarked[kHeader + kRecord] = '\x1A';  // the end mark after the first
    std::string foreign = bytes;
    // Offset 75 holds the third record's deletion mark; its four characters stay intact, so only
    // the mark can end the count at two.
    foreign[kHeader + 2 * kRecord] = 'x';  // the third's mark is none
    const struct {
        const char* what;
        std::string bytes;
        std::uint32_t present;
    } cases[] = {
        {"three whole records", bytes, 3},
        {"the end mark after the first", unmarked, 1},
        {"the last cut", bytes.substr(0, kHeader + 3 * kRecord - 1), 2},
        {"no mark at the third", foreign, 2},
    };
    for (const auto& c : cases) {
        const std::string path = folder.file("behind.dbf");
        writeFile(path, c.bytes);
        TestTable table(path);
        ASSERT_EQ(table.open(), 0) << c.what;
        EXPECT_EQ(table.count(), c.present) << c.what;
        ASSERT_EQ(table.read(c.present), 0) << c.what;
        EXPECT_EQ(table.read(c.present + 1), kDriverNoRecord) << c.what;
        // The append has to follow the records found on opening, not the header's count of one:
        // with three found, the new record is number 4 and the header's count goes from 1 to 4.
        table.blank();
        table.put("NAME", "dddd");
        ASSERT_EQ(table.append(), 0) << c.what;
        EXPECT_EQ(table.number(), c.present + 1) << c.what;
        EXPECT_EQ(static_cast<std::uint32_t>(readFile(path)[4]), c.present + 1) << c.what;
    }
}

TEST(VmqCorrupt, AppendAfterADamagedCountKeepsTheTableSound) {
    ScratchFolder folder;
    std::string bytes = soundTable(folder);
    std::string path = folder.file("append.dbf");
    // The header agrees with the sound table here; only the data is short, 78 bytes where three
    // records need 80.
    writeFile(path, bytes.substr(0, kHeader + 2 * kRecord + 3));  // count 3, two and a half records
    TestTable table(path);
    ASSERT_EQ(table.open(), 0);
    table.blank();
    table.put("NAME", "dddd");
    ASSERT_EQ(table.append(), 0);
    // The cut record is not counted, so the new one takes its number and its place at offset 75.
    EXPECT_EQ(table.number(), 3u);
    ASSERT_EQ(table.read(3), 0);
    EXPECT_EQ(table.get("NAME"), "dddd");
    std::string after = readFile(path);
    // 65 + 15 + 1 = 81 bytes: three records and a single end mark, with nothing of the cut record
    // left over.
    EXPECT_EQ(after.size(), kHeader + 3 * kRecord + 1);
    EXPECT_EQ(after[4], 3);
}

TEST(VmqCorrupt, BrokenHeadersAreRefused) {
    ScratchFolder folder;
    std::string bytes = soundTable(folder);
    // Each call changes one byte in a fresh copy, so no case carries the damage of another.
    auto with = [&bytes](std::size_t at, char value) {
        std::string changed = bytes;
        changed[at] = value;
        return changed;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Offsets 8 and 9 hold the header length and 10 and 11 the record length, low byte first. 0x10
    // at offset 9 turns 65 into 0x1041, or 4161, in a file of 81 bytes; a record length of 3
    // cannot hold the mark and a four-character field. 0x0D at offset 32 puts the terminator where
    // the first descriptor should be.
    const Case cases[] = {
        {"31 bytes", bytes.substr(0, 31)},
        {"header only", bytes.substr(0, 32)},
        {"header length past the end", with(9, 0x10)},
        {"header length too small", with(8, 40)},
        {"fields wider than the record", with(10, 3)},
        {"record length zero", with(10, 0)},
        {"unknown version", with(0, 0x42)},
        {"no field at all", with(32, 0x0D)},
    };
    for (const Case& c : cases) {
        std::string path = folder.file("broken.dbf");
        writeFile(path, c.bytes);
        TestTable table(path);
        EXPECT_NE(table.open(), 0) << c.what;
        std::uint32_t count = 0;
        // Counting is required to fail only for a file under 32 bytes, a header length past the
        // end and an unknown version; for the other cases the test leaves the result of
        // recordCount open.
        if (c.bytes.size() < 32 || c.bytes[9] == 0x10 || c.bytes[0] == 0x42) {
            EXPECT_NE(table.recordCount(count), 0) << c.what;
        }
    }
}

TEST(VmqCorrupt, MissingFieldTerminatorIsTolerated) {
    ScratchFolder folder;
    std::string bytes = soundTable(folder);
    // The header length of 65 still leaves room for exactly one descriptor, so the field list can
    // end without the mark.
    bytes[64] = ' ';  // the terminator
    std::string path = folder.file("noterm.dbf");
    writeFile(path, bytes);
    TestTable table(path);
    ASSERT_EQ(table.open(), 0);
    ASSERT_EQ(table.descriptors().size(), 1u);
    ASSERT_EQ(table.read(2), 0);
    EXPECT_EQ(table.get("NAME"), "bbbb");
}

TEST(VmqCorrupt, RecordCallsCheckTheLayoutTheyAreGiven) {
    ScratchFolder folder;
    soundTable(folder);
    TestTable table(folder.file("sound.dbf"));
    ASSERT_EQ(table.open(), 0);
    // The length disagrees with the table's own record length by five bytes, and the header length
    // is passed as zero.
    std::uint32_t number = 1, length = table.recordLength() + 5, header = 0, count = 0;
    std::int16_t deleted = 0;
    // ReadRecord is called directly on a plain descriptor so that the test chooses the layout
    // values itself.
    int file = ::open(table.path().c_str(), O_RDONLY);
    std::vector<char> buffer(64, 0);
    EXPECT_EQ(
        vmq().ReadRecord(static_cast<std::int16_t>(file), &number, buffer.data(), &length, &header, &count, &deleted),
        kDriverBadPointer);
    ::close(file);
}

TEST(VmqCorrupt, MemoReferencesPastTheMemoFileAreErrors) {
    ScratchFolder folder;
    std::string path = folder.file("short.fpt");
    // The open below has no O_CREAT, so the empty file must exist first.
    writeFile(path, "");
    int file = ::open(path.c_str(), O_RDWR);
    ASSERT_EQ(vmq().MemoFileWriteHeader(static_cast<std::int16_t>(file), path.c_str()), 0);
    std::vector<char> text(kMemoTextSize, 0);
    std::copy_n("hello", 5, text.begin());
    // Ten digits and the terminating null. The cases below read with what this buffer holds after
    // WriteMemo.
    char reference[11] = "0000000000";
    ASSERT_EQ(vmq().WriteMemo(static_cast<std::int16_t>(file), text.data(), reference, 0), 0);
    ::close(file);
    std::string bytes = readFile(path);
    struct Case {
        const char* what;
        std::string bytes;
        const char* reference;
        std::int16_t status;
    };
    std::string claimsMore = bytes;
    // The memo's block starts at 512 with a four-byte type and then a four-byte length, high byte
    // first, so this claims over two billion bytes.
    claimsMore[512 + 4] = 0x7f;  // a length far past the end
    const Case cases[] = {
        {"block past the end", bytes, "0000009999", kDriverBadMemoPointer},
        {"length past the end", claimsMore, reference, kDriverMemoTooShort},
        {"header cut short", bytes.substr(0, 10), reference, kDriverBadMemoFormat},
        {"not a number", bytes, "12ab", kDriverBadMemoPointer},
    };
    for (const Case& c : cases) {
        writeFile(path, c.bytes);
        int memo = ::open(path.c_str(), O_RDONLY);
        // Filled with 'x' so that the check of out[0] proves a failed read leaves an empty text
        // and not the buffer's old content.
        std::vector<char> out(kMemoTextSize, 'x');
        std::vector<char> ref(c.reference, c.reference + std::strlen(c.reference) + 1);
        EXPECT_EQ(vmq().ReadMemo(static_cast<std::int16_t>(memo), out.data(), ref.data(), 0), c.status) << c.what;
        EXPECT_EQ(out[0], 0) << c.what;
        ::close(memo);
    }
    writeFile(path, bytes.substr(0, 10));
    int memo = ::open(path.c_str(), O_RDONLY);
    EXPECT_EQ(vmq().MemoFileReadHeader(static_cast<std::int16_t>(memo), path.c_str()), kDriverBadMemoFormat);
    ::close(memo);
}

TEST(VmqCorrupt, BrokenKeyPagesAreReadErrors) {
    ScratchFolder folder;
    std::string path = folder.file("broken.key");
    std::int32_t handle = vmq().CreateIndex(path.c_str(), 8, kKeyText, 1, 1);
    for (std::uint32_t record = 1; record <= 2000; ++record)
        vmq().AddKey(handle, std::to_string(record).c_str(), record);
    // This gives up the handle but leaves the file, which is read back on the next line.
    vmq().DeleteIndex(handle);
    std::string bytes = readFile(path);
    // Page 0 is left alone; from page 1 on every third page is damaged, one at a time, each in a
    // fresh copy of the sound file.
    for (std::size_t page = 1; page * 4096 < bytes.size(); page += 3) {
        std::string damaged = bytes;
        for (std::size_t i = 0; i < 12; ++i)
            damaged[page * 4096 + i] = static_cast<char>(0xEE);
        writeFile(path, damaged);
        // The last argument is 0 here, against 1 when the index was made, so the damaged file is
        // opened as it stands.
        handle = vmq().CreateIndex(path.c_str(), 8, kKeyText, 1, 0);
        // The error is taken before the walk, whose calls could change it.
        const bool reached = vmq().GetKeyError(handle) == kKeyErrorReading;
        char key[9] = {};
        std::uint32_t record = 0;
        int steps = 0;
        // One step is counted for each key delivered, so a full walk gives 2000. The cap of 5000
        // ends a walk that damaged links send in circles, and such a walk then fails either check
        // below.
        for (bool on = vmq().FirstKey(handle, key, &record) != 0; on && steps < 5000; ++steps)
            on = vmq().NextKey(handle, key, &record) != 0;
        // A damaged page the tree reaches is found as the file opens, and the walk stops at it; one
        // left over from the tree's earlier pages harms nothing.
        if (reached)
            EXPECT_LT(steps, 2000) << "page " << page;
        else
            EXPECT_EQ(steps, 2000) << "page " << page;
        // The result is not checked: adding to a damaged index may fail, but it has to return, and
        // the handle must still close.
        vmq().AddKey(handle, "new", 1);
        vmq().DeleteIndex(handle);
    }
}

}  // namespace
