// Copy as stored: a table copied into a new table, or into one of the same layout, holds the input's
// bytes, its descriptors and its memos as they are.
#include "tests/quillmox/transfer/transfer_fixture.h"
#include "tests/support/stored_table.h"

#include <filesystem>

namespace {

struct Memo {
    std::uint32_t blockType;  // 0 a picture, 1 text
    std::string bytes;
};

// A FoxPro memo file of 64-byte blocks holding these memos from block 8 on, one after the other.
std::string foxMemos(const std::vector<Memo>& memos) {
    constexpr std::size_t kBlock = 64;
    std::string blocks;
    for (const auto& [blockType, memo] : memos) {
        std::string block = bigEndian(blockType, 4) + bigEndian(memo.size(), 4) + memo;
        block.resize((block.size() + kBlock - 1) / kBlock * kBlock, '\0');
        blocks += block;
    }
    std::string header(512, '\0');
    header.replace(0, 4, bigEndian(8 + blocks.size() / kBlock, 4));
    header.replace(6, 2, bigEndian(kBlock, 2));
    return header + blocks;
}

// The bytes of a table but for its date of last update.
std::string undated(std::string bytes) {
    bytes.replace(1, 3, "---");
    return bytes;
}

using StoredCopyTest = TransferTest;

TEST_F(StoredCopyTest, ATableCopiedIntoANewTableHoldsItsDescriptorsAndBytesAsTheyAre) {
    // Values the texts of their fields would not carry: numbers written with an exponent or with
    // fewer decimals than their field, nulls, a zero byte in a text, milliseconds, a currency of no
    // decimals, level 7's O in a Visual FoxPro table, varbinary bytes after a zero, a name of 11
    // bytes, autoincremented numbers, and a memo of bytes.
    const std::vector<StoredField> fields = {{"LENGTH", 'F', 13, 3},     {"AREA", 'N', 13, 6},
                                             {"NOTE", 'C', 5, 0, 0x02},  {"BORN", 'D', 8, 0, 0x02},
                                             {"STAMP", 'T', 8},          {"COST", 'Y', 8},
                                             {"RATIO", 'O', 8},          {"ID", 'I', 4, 0, 0x0C, 3, 1},
                                             {"BYTES", 'Q', 6, 0, 0x04}, {"ABCDEFGHIJK", 'C', 3},
                                             {"MEMO", 'M', 4},           {"_NullFlags", '0', 1, 0, 0x05}};
    std::string binary;
    for (int i = 0; i < 100; ++i)
        binary += static_cast<char>(i % 7 == 0 ? 0 : i);
    const std::vector<std::string> records = {
        "1.3945052E+02"
        "6871735.43750"
        "     "
        "19940704" +
            littleEndian(2451773, 4) + littleEndian(62501310, 4) + littleEndian(12345678, 8) +
            bigEndian(0xC004000000000000, 8) + littleEndian(1, 4) + std::string("ab\0cd\0", 6) + "xyz" +
            littleEndian(8, 4) + "\x01",
        "      139.451"
        "     0.000000" +
            std::string("a\0b  ", 5) + "        " + std::string(8, '\0') +
            littleEndian(static_cast<std::uint64_t>(-5), 8) + std::string(8, '\0') + littleEndian(2, 4) +
            std::string("ab\0c\0\x04", 6) + "   " + littleEndian(9, 4) + "\x06",
    };
    std::string table = storedTable(0x30, fields, records);
    table[29] = 0x03;  // Windows ANSI
    writeFile(path("in.dbf"), table);
    writeFile(path("in.fpt"), foxMemos({{1, "text memo\r\n"}, {0, binary}}));
    {
        TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.dbf").c_str(), kDriver,
                        AsciiOptions{}, false);
        EXPECT_TRUE(job.copiesRecordsAsStored() || job.links().empty());
        linkSameNames(job);
        EXPECT_TRUE(job.copiesRecordsAsStored());
        EXPECT_TRUE(run(job, "answer OK\n"));
    }
    EXPECT_EQ(transcript_,
              "dialog METER_DIALOG\nmeter \"Reconfiguring File\" 2\n" + std::string(kSuccessLine) + "meter-close 2\n")
        << "nothing was changed to be stored";
    EXPECT_EQ(undated(readFile(path("out.dbf"))), undated(readFile(path("in.dbf"))));
    EXPECT_EQ(readFile(path("out.fpt")), readFile(path("in.fpt"))) << "the memos in blocks of their types";

    // Into a table of that layout that holds records: the same bytes after them, but for the numbers
    // of the autoincrement field, which the table gives, and the memos' places in its memo file.
    {
        TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.dbf").c_str(), kDriver,
                        AsciiOptions{}, false);
        linkSameNames(job);
        EXPECT_TRUE(run(job, "answer NO\nanswer OK\nanswer OK\n"));
    }
    EXPECT_NE(transcript_.find("Values the output cannot hold as they are, written as its format allows: 2, in "
                               "records 1, 2."),
              std::string::npos)
        << transcript_;
    const std::string input = readFile(path("in.dbf"));
    const std::string output = readFile(path("out.dbf"));
    const std::size_t length = records[0].size() + 1;
    const std::size_t first = input.size() - 1 - 2 * length;
    const std::size_t id = 1 + 13 + 13 + 5 + 8 + 8 + 8 + 8;
    const std::size_t memo = id + 4 + 6 + 3;
    for (std::size_t i = 0; i < 2; ++i) {
        std::string copied = output.substr(first + (2 + i) * length, length);
        EXPECT_EQ(copied.substr(id, 4), littleEndian(3 + i, 4)) << "numbered on from the table's next value";
        EXPECT_EQ(copied.substr(memo, 4), littleEndian(11 + i, 4)) << "a new memo";
        copied.replace(id, 4, littleEndian(1 + i, 4));
        copied.replace(memo, 4, littleEndian(8 + i, 4));
        EXPECT_EQ(copied, input.substr(first + i * length, length)) << "record " << i + 1;
    }
}

// A Visual FoxPro null in a variable-length field stays null in a copy, beside a value shorter than its
// field, whose length the last byte holds.
TEST_F(StoredCopyTest, AVisualFoxNullInAVariableLengthFieldStaysNull) {
    const std::vector<StoredField> fields = {{"NOTE", 'V', 4, 0, 0x02}, {"_NullFlags", '0', 1, 0, 0x05}};
    std::string table = storedTable(0x30, fields, {std::string(4, ' ') + "\x02", std::string("ab\0\x02\x01", 5)});
    table[29] = 0x03;  // Windows ANSI
    writeFile(path("in.dbf"), table);
    {
        TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.dbf").c_str(), kDriver,
                        AsciiOptions{}, false);
        linkSameNames(job);
        EXPECT_TRUE(run(job, "answer OK\n")) << transcript_;
    }
    EXPECT_EQ(undated(readFile(path("out.dbf"))), undated(table));
}

// A field of a type the driver does not know keeps its letter, its width and its bytes in a copy,
// zero bytes and all.
TEST_F(StoredCopyTest, AFieldOfATypeTheDriverDoesNotKnowKeepsItsLetterAndBytes) {
    const std::vector<StoredField> fields = {{"CODE", 'C', 2}, {"ODD", 'X', 4}, {"RAW", '\x01', 3}};
    std::string table = storedTable(0x03, fields, {std::string("a1ab\0c\xFF\0z", 9), "b2    zz "});
    table[29] = 0x03;  // Windows ANSI
    writeFile(path("in.dbf"), table);
    {
        TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.dbf").c_str(), kDriver,
                        AsciiOptions{}, false);
        linkSameNames(job);
        EXPECT_TRUE(run(job, "answer OK\n")) << transcript_;
    }
    EXPECT_EQ(undated(readFile(path("out.dbf"))), undated(table));
}

// A dBASE memo file of 512-byte blocks holding these memos from block 1 on: dBASE IV's blocks each
// marked and with its length, dBASE III's ended by two 0x1A.
std::string dbaseMemos(bool dbase4, const std::vector<std::string>& memos) {
    constexpr std::size_t kBlock = 512;
    std::string blocks;
    for (const std::string& memo : memos) {
        std::string block = dbase4 ? "\xFF\xFF\x08" + std::string(1, '\0') + littleEndian(memo.size() + 8, 4) + memo
                                   : memo + "\x1A\x1A";
        block.resize((block.size() + kBlock - 1) / kBlock * kBlock, '\0');
        blocks += block;
    }
    std::string header(kBlock, '\0');
    header.replace(0, 4, littleEndian(1 + blocks.size() / kBlock, 4));
    if (dbase4)
        header.replace(20, 2, littleEndian(kBlock, 2));
    return header + blocks;
}

// A memo of bytes, zeros among them, copied into a new table is the same bytes in every memo file,
// and a FoxPro memo's block keeps its type: a picture stays one, which other programs read as bytes.
TEST_F(StoredCopyTest, AMemoOfBytesIsCopiedWithItsBlocksType) {
    std::string bytes("\x89PNG\0\0\x01\x1A\x1F\xFF", 10);
    std::string noEndMark = bytes;
    noEndMark.erase(7, 1);  // a dBASE III memo ends at 0x1A
    const struct {
        std::uint8_t version;
        const char* memoFile;
        std::string memos;
        std::string memo;
    } cases[] = {
        {0x8B, "in.dbt", dbaseMemos(true, {bytes, "text"}), bytes},
        {0x83, "in.dbt", dbaseMemos(false, {noEndMark, "text"}), noEndMark},
        {0xF5, "in.fpt", foxMemos({{0, bytes}, {1, "text"}}), bytes},
    };
    for (const auto& c : cases) {
        for (const char* file : {"in.dbf", "in.fpt", "in.dbt", "out.dbf", "out.fpt", "out.dbt"})
            std::filesystem::remove(path(file));
        const std::vector<StoredField> fields = {{"MEMO", 'M', 10}};
        const std::uint64_t firstBlock = c.version == 0xF5 ? 8 : 1;
        const std::uint64_t secondBlock = c.version == 0xF5 ? 9 : 2;
        writeFile(path("in.dbf"), storedTable(c.version, fields,
                                              {std::string(9, ' ') + std::to_string(firstBlock),
                                               std::string(9, ' ') + std::to_string(secondBlock)}));
        writeFile(path(c.memoFile), c.memos);
        {
            TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.dbf").c_str(), kDriver,
                            AsciiOptions{}, false);
            linkSameNames(job);
            EXPECT_TRUE(run(job, "answer OK\n")) << transcript_;
        }
        DataTable out(kDriver, path("out.dbf").c_str(), false);
        std::string copied;
        ASSERT_TRUE(out.firstRecord() && out.selectField("MEMO") && out.getFieldBytes(copied));
        EXPECT_EQ(copied, c.memo) << static_cast<int>(c.version);
        ASSERT_TRUE(out.nextRecord() && out.selectField("MEMO") && out.getFieldBytes(copied));
        EXPECT_EQ(copied, "text") << static_cast<int>(c.version);
    }
    if (!haveDbfread())
        GTEST_SKIP() << "python3-dbfread is needed";
    // The FoxPro copy, read by dbfread: the picture as bytes, the text as text.
    const std::string command =
        std::string(kDebianPython) +
        " -c \"import dbfread,sys\n"
        "for r in dbfread.DBF(sys.argv[1]): print(type(r['MEMO']).__name__, repr(r['MEMO']))\" '" +
        path("out.dbf") + "' 2>&1";
    EXPECT_EQ(runCommand(command), "PictureMemo b'\\x89PNG\\x00\\x00\\x01\\x1a\\x1f\\xff'\nstr 'text'\n");
}

// A table that holds two fields of one name (as another program may write one): the later goes by a
// name of its own, ID_1, the name a new table gives it, so that each is read, linked and copied
// with its own values.
TEST_F(StoredCopyTest, ALaterFieldOfANameAnEarlierOneHasIsReadAndCopiedUnderANameOfItsOwn) {
    const std::vector<StoredField> fields = {{"ID", 'C', 7}, {"KIND", 'C', 2}, {"ID", 'N', 4}};
    writeFile(path("in.dbf"), storedTable(0x03, fields, {"0507121AB 401", "0507122CD 402"}));
    EXPECT_EQ(tableFieldNames("in.dbf"), (std::vector<std::string>{"ID", "KIND", "ID_1"}));
    AsciiOptions named = delimited(',', '"');
    named.firstLineNames = 1;
    for (const char* output : {"out.dbf", "out.txt"}) {
        TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path(output).c_str(),
                        std::string(output).ends_with(".dbf") ? kDriver : "", named, false);
        linkSameNames(job);
        EXPECT_TRUE(run(job, "answer OK\n")) << transcript_;
    }
    EXPECT_EQ(tableFieldNames("out.dbf"), (std::vector<std::string>{"ID", "KIND", "ID_1"}));
    EXPECT_EQ(tableRows("out.dbf"), (Rows{{"0507121", "AB", " 401"}, {"0507122", "CD", " 402"}}));
    EXPECT_EQ(readFile(path("out.txt")), "\"ID\",\"KIND\",\"ID_1\"\r\n\"0507121\",\"AB\",\"401\"\r\n"
                                         "\"0507122\",\"CD\",\"402\"\r\n");
}

// Records of a table with an autoincrement field are not moved as they are stored into a table of
// that layout that holds records: it numbers them on, as it numbers any new record.
TEST_F(StoredCopyTest, ATableNumbersTheRecordsItTakesWhereTheyHaveAnAutoincrementField) {
    const std::vector<StoredField> fields = {{"ID", 'I', 4, 0, 0x0C, 3, 1}, {"CODE", 'C', 4}};
    const std::string table = storedTable(0x30, fields, {littleEndian(1, 4) + "R1  ", littleEndian(2, 4) + "R2  "});
    writeFile(path("in.dbf"), table);
    writeFile(path("out.dbf"), table);
    {
        TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.dbf").c_str(), kDriver,
                        AsciiOptions{}, false);
        linkSameNames(job);
        EXPECT_TRUE(job.copiesRecordsAsStored());
        EXPECT_TRUE(run(job, "answer NO\nanswer OK\nanswer OK\n"));
    }
    const std::string output = readFile(path("out.dbf"));
    const std::size_t length = 1 + 4 + 4;
    const std::size_t first = table.size() - 1 - 2 * length;
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(output.substr(first + i * length + 1, 4), littleEndian(1 + i, 4)) << "record " << i + 1;
}

}  // namespace
