// Other programs read what the driver writes and write what it reads: GDAL (ogrinfo, ogr2ogr),
// python3-dbfread and python3-dbf, all from the system.
#include "tests/plugins/vmq/vmq_peer_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Three records written by the driver: Ann, a deleted Bob, and Cy with empty values.
void writeSample(TestTable& table) {
    ASSERT_EQ(table.create({{"NAME", kFieldCharacter, 10},
                            {"AMOUNT", kFieldNumeric, 10, 2},
                            {"BORN", kFieldDate, 8},
                            {"ACTIVE", kLogical, 1},
                            {"NOTES", kFieldMemo, 10}}),
              0);
    // putMemo opens the memo file without creating it, so the file and its header must exist
    // before the first memo is put.
    newMemoFile(table.memoPath());
    table.blank();
    table.put("NAME", "Ann");
    table.put("AMOUNT", "-1234.5");
    table.put("BORN", "19931231");
    table.put("ACTIVE", "T");
    table.putMemo("NOTES", "Ann's memo\r\nline two");
    ASSERT_EQ(table.append(), 0);
    table.blank();
    // The first byte of a record is its deleted mark. It is set after blank(), which zeroes the
    // whole buffer, and before append(), so Bob is stored deleted from the start.
    table.buffer()[0] = '*';
    table.put("NAME", "Bob");
    table.put("AMOUNT", "7");
    table.put("BORN", "20000229");
    table.put("ACTIVE", "f");
    table.putMemo("NOTES", "Bob's memo");
    ASSERT_EQ(table.append(), 0);
    // Cy gets no BORN and no NOTES. Their bytes stay zero from blank(), and the readers have to
    // see them as empty.
    table.blank();
    table.put("NAME", "Cy");
    table.put("AMOUNT", "0.25");
    table.put("ACTIVE", "n");
    ASSERT_EQ(table.append(), 0);
}

TEST(VmqPeers, DbfreadReadsWhatTheDriverWrites) {
    REQUIRE_PYTHON_MODULE("dbfread");
    ScratchFolder folder;
    TestTable table(folder.file("sample.dbf"));
    writeSample(table);
    // With strict decoding a byte that is no valid text raises an error. Its traceback lands in
    // the output and fails the comparison below.
    std::string out = python("import dbfread\n"
                             "t = dbfread.DBF('" +
                             table.path() +
                             "', char_decode_errors='strict')\n"
                             "for r in t: print(repr(list(r.values())))\n"
                             "for r in t.deleted: print('deleted', repr(list(r.values())))\n");
    // dbfread iterates over live records and keeps deleted ones apart, so Bob comes last although
    // he is the second record in the file. Cy's missing date and memo must arrive as None, not as
    // blanks or as a wrong date.
    EXPECT_EQ(out, "['Ann', -1234.5, datetime.date(1993, 12, 31), True, \"Ann's memo\\r\\nline two\"]\n"
                   "['Cy', 0.25, None, False, None]\n"
                   "deleted ['Bob', 7.0, datetime.date(2000, 2, 29), False, \"Bob's memo\"]\n");
}

TEST(VmqPeers, OgrinfoReadsWhatTheDriverWrites) {
    REQUIRE_COMMAND("ogrinfo");
    ScratchFolder folder;
    TestTable table(folder.file("sample.dbf"));
    writeSample(table);
    // The options open the file read-only and list the features of all layers without the usual
    // preamble.
    std::string out = runCommand("ogrinfo -ro -al -q '" + table.path() + "' 2>&1");
    EXPECT_NE(out.find("NAME (String) = Ann"), std::string::npos) << out;
    // The number was put as "-1234.5"; the second decimal comes from the field's two decimals.
    EXPECT_NE(out.find("AMOUNT (Real) = -1234.50"), std::string::npos) << out;
    EXPECT_NE(out.find("BORN (Date) = 1993/12/31"), std::string::npos) << out;
    EXPECT_NE(out.find("ACTIVE (String) = T"), std::string::npos) << out;
    EXPECT_NE(out.find("NAME (String) = Cy"), std::string::npos) << out;
    EXPECT_NE(out.find("AMOUNT (Real) = 0.25"), std::string::npos) << out;
    EXPECT_EQ(out.find("Bob"), std::string::npos) << "the deleted record is not shown\n" << out;
}

struct PeerTable {
    const char* what;
    const char* dbfType;  // python3-dbf's table type
    const char* name;
    unsigned char version;
};

TEST(VmqPeers, DriverReadsTablesWrittenByPythonDbf) {
    REQUIRE_PYTHON_MODULE("dbf");
    // The last value is the expected first byte of the file. Both stand for a table with a memo
    // file, but the memo formats differ, so the same checks run against each.
    const PeerTable tables[] = {{"dBASE III", "db3", "three.dbf", 0x83}, {"FoxPro", "fp", "fox.dbf", 0xF5}};
    for (const PeerTable& peer : tables) {
        ScratchFolder folder;
        std::string path = folder.file(peer.name);
        // The three rows cover full values, a deleted row with an empty date and memo, and a memo
        // of 3000 characters, which does not fit into one 512-byte block of a dBASE III memo file.
        // Python counts from 0, so t[1] is the driver's record 2.
        std::string out =
            python("import dbf, datetime\n"
                   "t = dbf.Table('" +
                   path + "', 'NAME C(12); PRICE N(8,2); SOLD D; PAID L; NOTES M', dbf_type='" + peer.dbfType +
                   "')\n"
                   "t.open(dbf.READ_WRITE)\n"
                   "t.append(('Widget', 12.75, datetime.date(1994, 7, 4), True, 'widget notes\\r\\nmore'))\n"
                   "t.append(('Gadget', -3, None, False, ''))\n"
                   "t.append(('Gizmo', 1000, datetime.date(2001, 1, 2), None, 'x' * 3000))\n"
                   "dbf.delete(t[1])\n"
                   "t.close()\n");
        // The script prints nothing when it succeeds, so any text here is an error message.
        ASSERT_EQ(out, "") << peer.what;
        EXPECT_EQ(static_cast<unsigned char>(readFile(path)[0]), peer.version) << peer.what;
        TestTable table(path);
        ASSERT_EQ(table.open(), 0) << peer.what;
        ASSERT_EQ(table.count(), 3u);
        ASSERT_EQ(table.read(1), 0);
        // Character values keep the blanks that fill the field's width, here 12.
        EXPECT_EQ(table.get("NAME"), "Widget      ");
        // Numbers are right-aligned in the field's width: three blanks and "12.75" make 8.
        EXPECT_EQ(table.get("PRICE"), "   12.75");
        EXPECT_EQ(table.get("SOLD"), "07/04/1994");
        EXPECT_EQ(table.get("PAID"), "T");
        EXPECT_EQ(table.getMemo("NOTES"), "widget notes\r\nmore") << peer.what;
        EXPECT_EQ(table.deleted(), 0);
        ASSERT_EQ(table.read(2), 0);
        // A deleted record still reads with status 0 and keeps its values; only the flag tells it
        // apart.
        EXPECT_EQ(table.deleted(), 1);
        EXPECT_EQ(table.get("PRICE"), "   -3.00");
        // An empty date reads as no text at all, unlike an empty character field, which reads as
        // blanks.
        EXPECT_EQ(table.get("SOLD"), "");
        EXPECT_EQ(table.get("PAID"), "F");
        EXPECT_EQ(table.getMemo("NOTES"), "");
        ASSERT_EQ(table.read(3), 0);
        EXPECT_EQ(table.get("SOLD"), "01/02/2001");
        EXPECT_EQ(table.getMemo("NOTES"), std::string(3000, 'x')) << peer.what;
    }
}

TEST(VmqPeers, DriverReadsTablesWrittenByOgr2ogr) {
    REQUIRE_COMMAND("ogr2ogr");
    ScratchFolder folder;
    // The second row has a quoted comma inside a value and no date, so the driver meets both a
    // comma in text and an empty date.
    writeFile(folder.file("in.csv"), "NAME,PRICE,SOLD,QTY\nWidget,12.75,1994-07-04,3\n\"Big, bad\",-0.5,,12\n");
    // GDAL takes the column types from the .csvt file beside the .csv. Real(10.2) gives a numeric
    // field of width 10 with 2 decimals, which the widths expected below rely on.
    writeFile(folder.file("in.csvt"), "String(12),Real(10.2),Date,Integer(5)\n");
    int status = 0;
    // The command changes into the folder, so the relative names resolve there. Success is judged
    // by the exit status, and the output serves only as the failure message.
    std::string out =
        runCommand("cd '" + folder.path() + "' && ogr2ogr -f 'ESRI Shapefile' out.dbf in.csv 2>&1", &status);
    ASSERT_EQ(status, 0) << out;
    TestTable table(folder.file("out.dbf"));
    ASSERT_EQ(table.open(), 0);
    ASSERT_EQ(table.count(), 2u);
    ASSERT_EQ(table.read(1), 0);
    EXPECT_EQ(table.get("NAME"), "Widget      ");
    EXPECT_EQ(table.get("PRICE"), "     12.75");
    EXPECT_EQ(table.get("SOLD"), "07/04/1994");
    EXPECT_EQ(table.get("QTY"), "    3");
    ASSERT_EQ(table.read(2), 0);
    EXPECT_EQ(table.get("NAME"), "Big, bad    ");
    EXPECT_EQ(table.get("PRICE"), "     -0.50");
    EXPECT_EQ(table.get("SOLD"), "");
}

}  // namespace
