// Pictures and OLE objects of Visual FoxPro tables, bytes with zeros among them, through whole runs:
// kept byte for byte from table to table, the empty text in a text file.
#include "tests/quillmox/transfer/transfer_fixture.h"

#include <filesystem>

namespace {

using BinaryRunTest = TransferTest;

const std::string kMeterDialog = "dialog METER_DIALOG\n";

// A Visual FoxPro table written by python3-dbf, by default with a picture, an OLE object and a memo.
bool writeFoxTable(const std::string& file, const std::string& rows,
                   const std::string& fields = "name C(8); pic P; obj G; notes M") {
    const std::string command = std::string(kDebianPython) +
                                " -c \"import dbf,sys\n"
                                "t = dbf.Table(sys.argv[1], '" +
                                fields +
                                "', dbf_type='vfp')\n"
                                "t.open(dbf.READ_WRITE)\n"
                                "for row in " +
                                rows +
                                ":\n"
                                "    t.append(row)\n"
                                "t.close()\" '" +
                                file + "' 2>&1";
    int status = 0;
    runCommand(command, &status);
    return status == 0;
}

const char* const kRows =
    "[('Ann', b'\\\\x89PNG\\\\x00\\\\x00\\\\x01\\\\x1a\\\\xff', b'\\\\x00OLE\\\\x00\\\\x01', 'a memo'),"
    " ('Bob', b'', b'\\\\x00' * 70000, ''),"
    " ('Cy', b'\\\\x00', b'', 'no object')]";

// Each record as dbfread reads it, bytes in hex (a long value as its length and SHA-1), no value as
// the empty text; and the field types, as a first row.
Rows dbfreadHex(const std::string& file) {
    const std::string command =
        std::string(kDebianPython) +
        " -c \"import dbfread,hashlib,sys\n"
        "def shown(v):\n"
        "    if v is None: return ''\n"
        "    if not isinstance(v, bytes): return str(v)\n"
        "    return v.hex() if len(v) <= 16 else '%d:%s' % (len(v), hashlib.sha1(v).hexdigest())\n"
        "t = dbfread.DBF(sys.argv[1])\n"
        "print('|'.join(f.type for f in t.fields))\n"
        "for r in t:\n"
        "    print('|'.join(shown(v) for v in r.values()))\" '" +
        file + "' 2>&1";
    return rowsOf(runCommand(command));
}

TEST_F(BinaryRunTest, PicturesAndObjectsPassFromTableToTableByteForByte) {
    if (!haveDbfread() || !debianPythonHas("dbf"))
        GTEST_SKIP() << "python3-dbf and python3-dbfread are needed";
    ASSERT_TRUE(writeFoxTable(path("in.dbf"), kRows));
    const Rows input = dbfreadHex(path("in.dbf"));
    ASSERT_EQ(input.size(), 4u);
    ASSERT_EQ(input[0], (std::vector<std::string>{"C", "P", "G", "M"}));
    ASSERT_EQ(input[2][2].rfind("70000:", 0), 0u);

    // Into a new table, and again into the same table, now holding records, whose erase question is
    // answered No.
    for (const char* answers : {"answer OK\n", "answer NO\nanswer OK\n"}) {
        TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.dbf").c_str(), kDriver,
                        AsciiOptions{}, false);
        linkSameNames(job);
        EXPECT_TRUE(run(job, answers)) << transcript_;
    }
    Rows expected = input;
    expected.insert(expected.end(), input.begin() + 1, input.end());
    EXPECT_EQ(dbfreadHex(path("out.dbf")), expected);

    // Into a table python3-dbf made, which holds a record of its own.
    ASSERT_TRUE(writeFoxTable(path("old.dbf"), "[('Old', b'\\\\x00\\\\x02', b'\\\\x00\\\\x03', 'kept')]"));
    const Rows old = dbfreadHex(path("old.dbf"));
    {
        TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("old.dbf").c_str(), kDriver,
                        AsciiOptions{}, false);
        linkSameNames(job);
        EXPECT_TRUE(run(job, "answer NO\nanswer OK\n")) << transcript_;
    }
    expected = old;
    expected.insert(expected.end(), input.begin() + 1, input.end());
    EXPECT_EQ(dbfreadHex(path("old.dbf")), expected);

    // A table whose only values in its memo file are objects gets its memo file as one with memos.
    ASSERT_TRUE(writeFoxTable(path("objects.dbf"), "[(b'\\x00\\x00\\x07',), (b'',)]", "obj G"));
    {
        TransferJob job(path("objects.dbf").c_str(), kDriver, AsciiOptions{}, path("copy.dbf").c_str(), kDriver,
                        AsciiOptions{}, false);
        linkSameNames(job);
        EXPECT_TRUE(run(job, "answer OK\n")) << transcript_;
    }
    EXPECT_EQ(dbfreadHex(path("copy.dbf")), (Rows{{"G"}, {"000007"}, {""}}));
}

TEST_F(BinaryRunTest, AValueThatCannotBeReadIsStoredEmptyAndCounted) {
    if (!haveDbfread() || !debianPythonHas("dbf"))
        GTEST_SKIP() << "python3-dbf and python3-dbfread are needed";
    ASSERT_TRUE(writeFoxTable(path("in.dbf"), "[('Ann', b'', b'\\x00\\x01', '')]"));
    // The object's block claims more bytes than the memo file holds.
    const std::string table = readFile(path("in.dbf"));
    std::string memos = readFile(path("in.fpt"));
    const auto byte = [](const std::string& bytes, std::size_t at) {
        return std::size_t{static_cast<unsigned char>(bytes[at])};
    };
    const std::size_t record = byte(table, 8) | byte(table, 9) << 8;
    const std::size_t block = byte(table, record + 13) | byte(table, record + 14) << 8;
    const std::size_t blockSize = byte(memos, 6) << 8 | byte(memos, 7);
    memos.replace(block * blockSize + 4, 4, "\x7F\xFF\xFF\xFF");
    writeFile(path("in.fpt"), memos);
    {
        TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.dbf").c_str(), kDriver,
                        AsciiOptions{}, false);
        linkSameNames(job);
        EXPECT_TRUE(run(job, "answer OK\nanswer OK\n"));
    }
    EXPECT_EQ(transcript_, kMeterDialog +
                               "meter \"Reconfiguring File\" 1\n"
                               "message 0x1030 \"Quillmox\" \"Values changed by this transfer:\\nMemos that could not "
                               "be read, taken as empty: 1, in record 1.\" -> OK\n" +
                               kSuccessLine + "meter-close 1\n");
    EXPECT_EQ(dbfreadHex(path("out.dbf")), (Rows{{"C", "P", "G", "M"}, {"Ann", "", "", ""}}));

    // Cut off after the picture's block, the memo file holds neither the object nor the memo: both
    // count for the one record, although the end of the input reads it again.
    std::filesystem::resize_file(path("in.fpt"), block * blockSize);
    std::filesystem::remove(path("out.dbf"));
    std::filesystem::remove(path("out.fpt"));
    {
        TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.dbf").c_str(), kDriver,
                        AsciiOptions{}, false);
        linkSameNames(job);
        EXPECT_TRUE(run(job, "answer OK\nanswer OK\n"));
    }
    EXPECT_NE(transcript_.find("Memos that could not be read, taken as empty: 2, in record 1.\""), std::string::npos)
        << transcript_;
}

TEST_F(BinaryRunTest, PicturesAndObjectsAreTheEmptyTextInATextFile) {
    if (!debianPythonHas("dbf"))
        GTEST_SKIP() << "python3-dbf is needed";
    ASSERT_TRUE(writeFoxTable(path("in.dbf"), kRows));
    AsciiOptions options;
    options.layout = kLayoutDelimited;
    options.separator = ',';
    options.delimiter = '"';
    {
        TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.txt").c_str(), "", options, false);
        linkSameNames(job);
        EXPECT_TRUE(run(job, "answer OK\n")) << transcript_;
    }
    EXPECT_EQ(readFile(path("out.txt")),
              "\"Ann\",\"\",\"\",\"a memo\"\r\n\"Bob\",\"\",\"\",\"\"\r\n\"Cy\",\"\",\"\",\"no object\"\r\n");
}

}  // namespace
