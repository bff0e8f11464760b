// Memo files: the three formats read and written, a memo written twice, names found whatever their case.
#include "tests/plugins/vmq/vmq_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A memo file of the given name with a new header, as the engine makes one.
void newMemoFile(const std::string& path) {
    // The file has to exist first, because the open below does not create it.
    writeFile(path, "");
    int file = ::open(path.c_str(), O_RDWR);
    // The path goes along with the descriptor because the format depends on it: the tests get
    // different formats for .dbt and .fpt names, and a .dbt beside a dBASE IV table becomes a
    // dBASE IV file. A failed assertion here leaves only this helper, and the calling test runs
    // on.
    ASSERT_EQ(vmq().MemoFileWriteHeader(static_cast<std::int16_t>(file), path.c_str()), 0);
    ::close(file);
}

// The reference goes both ways: the old one is handed to the driver and the new one replaces it.
// The text must be shorter than kMemoTextSize and the reference at most ten characters, so that
// both keep their terminating zero.
std::int16_t writeMemo(const std::string& path, const std::string& text, std::string& reference) {
    std::vector<char> memo(kMemoTextSize, 0);
    std::copy(text.begin(), text.end(), memo.begin());
    char buffer[11] = {};
    std::copy(reference.begin(), reference.end(), buffer);
    int file = ::open(path.c_str(), O_RDWR);
    std::int16_t status = vmq().WriteMemo(static_cast<std::int16_t>(file), memo.data(), buffer, 0);
    ::close(file);
    reference = buffer;
    return status;
}

// An empty result stands for an empty memo as well as for a failed read; only the status tells
// them apart.
std::string readMemo(const std::string& path, const std::string& reference, std::int16_t* status = nullptr) {
    // Filled with 'x' rather than zeros, so the text ends in the right place only if the driver
    // writes the terminating zero itself.
    std::vector<char> memo(kMemoTextSize, 'x');
    std::vector<char> buffer(reference.begin(), reference.end());
    buffer.push_back(0);
    int file = ::open(path.c_str(), O_RDONLY);
    std::int16_t result = vmq().ReadMemo(static_cast<std::int16_t>(file), memo.data(), buffer.data(), 0);
    ::close(file);
    if (status != nullptr)
        *status = result;
    return result == 0 ? std::string(memo.data()) : "";
}

TEST(VmqMemo, EachFormatKeepsTextsApart) {
    ScratchFolder folder;
    for (const char* name : {"notes.dbt", "notes.fpt"}) {
        std::string path = folder.file(name);
        newMemoFile(path);
        // Ten zeros are the reference of a record without a memo, so both writes start as new
        // memos.
        std::string first = "0000000000", second = "0000000000";
        std::string longText(1500, 'L');  // spans several blocks
        ASSERT_EQ(writeMemo(path, "alpha", first), 0);
        ASSERT_EQ(writeMemo(path, longText, second), 0);
        EXPECT_NE(first, second);
        EXPECT_EQ(first.size(), 10u);
        EXPECT_EQ(readMemo(path, first), "alpha") << name;
        EXPECT_EQ(readMemo(path, second), longText) << name;

        std::string again = first;  // a memo written over an existing reference is a new memo
        ASSERT_EQ(writeMemo(path, "beta", again), 0);
        EXPECT_NE(again, first);
        // The earlier text is still there under its old reference: writing again took new room and
        // left the old block alone.
        EXPECT_EQ(readMemo(path, first), "alpha");
        EXPECT_EQ(readMemo(path, again), "beta");

        std::string none = "0000000000";
        // An empty text takes no block, so the reference stays at zeros. References of zeros or of
        // blanks both read as an empty memo.
        ASSERT_EQ(writeMemo(path, "", none), 0);
        EXPECT_EQ(none, "0000000000");
        EXPECT_EQ(readMemo(path, "0000000000"), "");
        EXPECT_EQ(readMemo(path, "          "), "");
    }
}

TEST(VmqMemo, ReadsADbase4MemoFile) {
    ScratchFolder folder;
    // Header: next free block 3, block size 64 at offset 20; block 1 holds FF FF 08 00, length, text.
    std::string bytes(512, '\0');
    // The smallest file that will do: 512 bytes, with the one memo placed at block 1, which is
    // offset 64.
    bytes[0] = 3;
    bytes[20] = 64;
    std::string text = "dBASE IV memo";
    // The length counts the 8 bytes ahead of the text as well: 13 characters + 8 = 21. It fits in
    // the first of four bytes, lowest byte first.
    std::string block =
        std::string("\xff\xff\x08\x00", 4) + std::string(1, char(text.size() + 8)) + std::string(3, '\0') + text;
    bytes.replace(64, block.size(), block);
    std::string path = folder.file("four.dbt");
    writeFile(path, bytes);
    EXPECT_EQ(readMemo(path, "         1"), text);
    std::string reference = "0000000000";
    ASSERT_EQ(writeMemo(path, "appended", reference), 0);
    // 512 / 64 = 8. The header names 3 as its next free block, but the new memo goes to the end of
    // the longer file.
    EXPECT_EQ(reference, "0000000008");  // after the 512-byte file, in 64-byte blocks
    EXPECT_EQ(readMemo(path, reference), "appended");
    EXPECT_EQ(readFile(path).substr(512, 4), std::string("\xff\xff\x08\x00", 4));
}

TEST(VmqMemo, ANewMemoFileOfADbase4TableIsDbase4) {
    ScratchFolder folder;
    const std::string table = folder.file("four.dbf");
    const std::string memo = folder.file("four.dbt");
    // The first byte, 0x8B, marks a dBASE IV table with memos. It has to be on disk before the
    // memo file is made, because the memo header takes its format from the table beside it.
    writeFile(table, std::string(1, '\x8B') + std::string(40, '\0'));  // an emptied dBASE IV table
    newMemoFile(memo);
    const std::string header = readFile(memo);
    EXPECT_NE(header[16], 0x03);
    // The block size is stored in two bytes, lowest first. With blocks of 512, the first memo
    // starts right behind the header, where the check below looks for its mark.
    EXPECT_EQ(static_cast<unsigned char>(header[20]) | static_cast<unsigned char>(header[21]) << 8, 512);
    std::string reference = "0000000000";
    ASSERT_EQ(writeMemo(memo, "a dBASE IV memo", reference), 0);
    EXPECT_EQ(readFile(memo).substr(512, 4), std::string("\xFF\xFF\x08\x00", 4));
    EXPECT_EQ(readMemo(memo, reference), "a dBASE IV memo");
}

TEST(VmqMemo, LongMemoIsCutToTheTextBuffer) {
    ScratchFolder folder;
    std::string path = folder.file("long.fpt");
    newMemoFile(path);
    std::string reference = "0000000000";
    // The longest text the buffer can hold: together with its zero it fills kMemoTextSize exactly,
    // and it must come back without losing a character.
    ASSERT_EQ(writeMemo(path, std::string(kMemoTextSize - 1, 'z'), reference), 0);
    EXPECT_EQ(readMemo(path, reference).size(), static_cast<std::size_t>(kMemoTextSize - 1));
}

TEST(VmqMemo, TwoRecordsWithMemosGetTwoMemos) {
    ScratchFolder folder;
    TestTable table(folder.file("twice.dbf"));
    ASSERT_EQ(table.create({{"ID", kFieldNumeric, 3}, {"NOTES", kFieldMemo, 10}}), 0);
    newMemoFile(table.memoPath());
    // Both records go through the same table object, so a reference left over from the first must
    // not lead the second to the same memo.
    for (const char* text : {"first", "second"}) {
        table.blank();
        table.put("ID", "1");
        table.putMemo("NOTES", text);
        ASSERT_EQ(table.append(), 0);
    }
    ASSERT_EQ(table.read(1), 0);
    EXPECT_EQ(table.getMemo("NOTES"), "first");
    ASSERT_EQ(table.read(2), 0);
    EXPECT_EQ(table.getMemo("NOTES"), "second");
}

// A dBASE memo field narrower than ten digits keeps its reference as digits, as it is read, however
// wide it is; only Visual FoxPro's four-byte memo fields hold a binary block number.
TEST(VmqMemo, ANarrowDbaseMemoFieldStoresItsReferenceAsDigits) {
    ScratchFolder folder;
    const std::string path = folder.file("narrow.dbf");
    // dBASE III with memos: NAME C(5), NOTE M(4), no records.
    std::string header(32 + 32 * 2 + 1, '\0');
    header[0] = '\x83';
    // The header is 32 + 2 * 32 + 1 = 97 bytes, which fits in the low byte of the length; the high
    // byte at 9 stays zero.
    header[8] = static_cast<char>(header.size());
    // One byte for the deleted mark, five for NAME and four for NOTE.
    header[10] = 1 + 5 + 4;
    const struct {
        const char* name;
        char type;
        char length;
    } fields[] = {{"NAME", 'C', 5}, {"NOTE", 'M', 4}};
    for (std::size_t i = 0; i < 2; ++i) {
        // Copied without a terminating zero; the header was filled with zeros, so the rest of the
        // name's room already ends it.
        std::memcpy(&header[32 + 32 * i], fields[i].name, std::strlen(fields[i].name));
        header[32 + 32 * i + 11] = fields[i].type;
        header[32 + 32 * i + 16] = fields[i].length;
    }
    header.back() = '\x0D';
    writeFile(path, header + "\x1A");
    TestTable table(path);
    ASSERT_EQ(table.open(), 0);
    newMemoFile(table.memoPath());
    table.blank();
    table.put("NAME", "ab");
    table.putMemo("NOTE", "the note");
    ASSERT_EQ(table.append(), 0);
    // The record starts at 97; past the mark and NAME the reference lies at 97 + 1 + 5 = 103.
    // Block 1 is stored as the digit 1, filled up with blanks on the left.
    EXPECT_EQ(readFile(path).substr(header.size() + 1 + 5, 4), "   1");
    TestTable reopened(path);
    ASSERT_EQ(reopened.open(), 0);
    ASSERT_EQ(reopened.read(1), 0);
    EXPECT_EQ(reopened.getMemo("NOTE"), "the note");
}

TEST(VmqMemo, MemoFileFoundWhateverItsCase) {
    struct Case {
        const char* data;
        const char* present;  // nullptr: none yet
        const char* expected;
    };
    // When no memo file exists yet, the extension follows the case of the table's own: .DBF gives
    // .DBT, and the mixed .Dbf gives a lower-case .dbt. The rest of the name keeps its letters.
    const Case cases[] = {
        {"cust.dbf", "cust.DBT", "cust.DBT"}, {"cust.dbf", "CUST.DBT", "CUST.DBT"}, {"cust.dbf", nullptr, "cust.dbt"},
        {"CUST.DBF", nullptr, "CUST.DBT"},    {"Cust.Dbf", nullptr, "Cust.dbt"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that a memo file from the case before cannot be found.
        ScratchFolder folder;
        writeFile(folder.file(c.data), std::string(1, char(0x83)));
        if (c.present != nullptr)
            writeFile(folder.file(c.present), "");
        TestTable table(folder.file(c.data));
        EXPECT_EQ(table.memoPath(), folder.file(c.expected)) << c.data;
    }
    ScratchFolder folder;
    // The first byte decides which extension is looked for: 0xF5, a FoxPro table with memos, leads
    // to .fpt, where 0x83 led to .dbt.
    writeFile(folder.file("fox.dbf"), std::string(1, char(0xF5)));
    writeFile(folder.file("FOX.FPT"), "");
    EXPECT_EQ(TestTable(folder.file("fox.dbf")).memoPath(), folder.file("FOX.FPT"));
}

// The memo file of other letters is another table's when that table lies beside it: B.DBF beside an
// unrelated b.dbf and b.dbt has the memo file B.DBT, and b.dbt stays b.dbf's.
TEST(VmqMemo, AnotherTablesMemoFileOfOtherLettersIsLeftToIt) {
    ScratchFolder folder;
    writeFile(folder.file("b.dbf"), std::string(1, char(0x83)));
    writeFile(folder.file("b.dbt"), "b's memos");
    // Needs a file system that tells letter cases apart; elsewhere this would write over b.dbf.
    writeFile(folder.file("B.DBF"), std::string(1, char(0x83)));
    EXPECT_EQ(TestTable(folder.file("B.DBF")).memoPath(), folder.file("B.DBT"));
    EXPECT_EQ(TestTable(folder.file("b.dbf")).memoPath(), folder.file("b.dbt"));
    writeFile(folder.file("B.DBT"), "");
    EXPECT_EQ(TestTable(folder.file("b.dbf")).memoPath(), folder.file("b.dbt")) << "the exact spelling first";
}

TEST(VmqMemo, EmptiedFoxTableStaysWithItsMemoFile) {
    ScratchFolder folder;
    // The memo file is there before the table. Its .fpt beside the new table makes create choose
    // the FoxPro type 0xF5; a table with a memo field otherwise begins with 0x83.
    newMemoFile(folder.file("fox.fpt"));
    TestTable table(folder.file("fox.dbf"));
    ASSERT_EQ(table.create({{"NOTES", kFieldMemo, 10}}), 0);
    EXPECT_EQ(static_cast<unsigned char>(readFile(table.path())[0]), 0xF5);
    EXPECT_EQ(table.memoPath(), folder.file("fox.fpt"));
}

TEST(VmqMemo, BinaryValuesKeepEveryByte) {
    const auto read = reinterpret_cast<ReadBinaryValueFn>(driverSymbol(kReadBinaryValueName));
    const auto write = reinterpret_cast<WriteBinaryValueFn>(driverSymbol(kWriteBinaryValueName));
    ASSERT_TRUE(read != nullptr && write != nullptr);
    ScratchFolder folder;
    const std::string path = folder.file("pics.fpt");
    newMemoFile(path);
    // The length is given because the value holds zero bytes, at which a plain C string would end.
    // The end-of-file byte 0x1A must not cut it short either.
    const std::string bytes("\0PNG\0\x1A\xFF\0", 8);
    char field[10] = {};
    int file = ::open(path.c_str(), O_RDWR);
    ASSERT_EQ(write(static_cast<std::int16_t>(file), bytes.data(), bytes.size(), field, 0), 0);
    // Starts with digits in it, so the zeros expected below can only come from the driver.
    char none[10] = {'1', '2'};
    ASSERT_EQ(write(static_cast<std::int16_t>(file), nullptr, 0, none, 0), 0);
    EXPECT_EQ(std::string(none, 10), "0000000000") << "no bytes, no value";
    std::string back(bytes.size(), 'x');
    // Without a buffer the call only reports the size, so a caller can ask first and then
    // allocate.
    EXPECT_EQ(read(static_cast<std::int16_t>(file), field, 0, nullptr, 0), 8) << "the room it needs";
    EXPECT_EQ(read(static_cast<std::int16_t>(file), field, 0, back.data(), back.size()), 8);
    EXPECT_EQ(back, bytes);
    EXPECT_EQ(read(static_cast<std::int16_t>(file), none, 0, nullptr, 0), 0);
    // References that name no value are refused with the memo statuses, negated.
    EXPECT_EQ(read(static_cast<std::int16_t>(file), "0000009999", 0, nullptr, 0), -kDriverBadMemoPointer);
    EXPECT_EQ(read(static_cast<std::int16_t>(file), "12ab      ", 0, nullptr, 0), -kDriverBadMemoPointer);
    ::close(file);
    // The value's first block follows the 512-byte header; cut within its bytes.
    writeFile(path, readFile(path).substr(0, 512 + 8 + 4));
    file = ::open(path.c_str(), O_RDONLY);
    // Behind the header only the 8 bytes ahead of the value and 4 of its own 8 are left. The
    // shortage is reported even when only the size is asked for.
    EXPECT_EQ(read(static_cast<std::int16_t>(file), field, 0, nullptr, 0), -kDriverMemoTooShort);
    ::close(file);
}

}  // namespace
