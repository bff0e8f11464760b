// Construction, fields, header and memo files of a table, over the xBase driver.
#include "table_fixture.h"

#include "quillmox/table/k_getdate.h"

#include <sys/stat.h>

#include <filesystem>

namespace {

TEST_F(TableTest, MissingLibraryIsReportedAndLeavesAnEmptyTable) {
    // This has to come before the table is constructed, since the constructor is what looks for
    // the driver library.
    unsetenv("FERNWICK_LIBPATH");
    startScriptSession(answers(1));
    DataTable table(kDriverName, path("cust.dbf").c_str(), false);
    EXPECT_EQ(takeTranscript(), "message 0x1030 \"VMQ.DLL\" \"VMQ.DLL - File Not Found\" -> OK\n");
    EXPECT_EQ(table.lastError(), 2082);
    EXPECT_EQ(table.fieldCount(), 0u);
    EXPECT_EQ(table.recordCount(), 0u);
    EXPECT_FALSE(table.firstRecord());
    // A missing data file is normally created on opening; without a driver, none may be left
    // behind.
    EXPECT_FALSE(std::filesystem::exists(path("cust.dbf")));
}

TEST_F(TableTest, TooLongDataFileNameIsRefusedNotCut) {
    startScriptSession(answers(1));
    // The file name alone has as many characters as the buffer, leaving no room for the
    // terminating null even before the folder is added.
    const std::string name = path(std::string(kPathBufferSize, 'x'));
    DataTable table(kDriverName, name.c_str(), false);
    EXPECT_EQ(takeTranscript(), "message 0x1030 \"OpenFile\" \"OpenFile - Path not found\" -> OK\n");
    EXPECT_EQ(table.fieldCount(), 0u);
    EXPECT_FALSE(table.readHeader());
}

TEST_F(TableTest, NewTableIsCreatedEmptyAndTakesItsStructure) {
    startScriptSession("");
    {
        DataTable table(kDriverName, path("new.dbf").c_str(), false);
        // Constructing the table creates the file but writes nothing to it; the header reaches the
        // disk through writeHeader below.
        EXPECT_EQ(std::filesystem::file_size(path("new.dbf")), 0u);
        EXPECT_EQ(table.fieldCount(), 0u);
        EXPECT_FALSE(table.hasRecordBuffers());
        EXPECT_FALSE(table.firstField());
        // With no fields there is no current one, and -1 is the answer for its decimals, as 0
        // would be a valid number.
        EXPECT_EQ(table.fieldDecimals(), -1);

        ASSERT_TRUE(table.addField(field("NAME", kFieldCharacter, 20)));
        // An added field counts at once, before any header is written.
        EXPECT_EQ(table.fieldCount(), 1u);
        ASSERT_TRUE(table.addField(field("AMOUNT", kFieldNumeric, 10, 2)));
        ASSERT_TRUE(table.addField(field("NOTES", kFieldMemo, 10)));
        // Field numbers start at 1 and follow the order in which the fields were added.
        for (std::int32_t number = 1; number <= 3; ++number) {
            ASSERT_TRUE(table.selectFieldNumber(number));
            char name[16] = {};
            ASSERT_TRUE(table.fieldName(name));
            EXPECT_STREQ(name, number == 1 ? "NAME" : number == 2 ? "AMOUNT" : "NOTES");
        }
        ASSERT_TRUE(table.writeHeader());
        ASSERT_TRUE(table.readHeader());
        EXPECT_EQ(table.fieldCount(), 3u);
        EXPECT_EQ(table.recordCount(), 0u);
    }
    // Opened again as an existing file: the memo file is made beside it.
    DataTable table(kDriverName, path("new.dbf").c_str(), false);
    EXPECT_EQ(table.lastError(), 0);
    EXPECT_EQ(table.fieldCount(), 3u);
    EXPECT_TRUE(table.hasSeparateMemoFile());
    EXPECT_TRUE(std::filesystem::exists(table.memoFileName())) << table.memoFileName();
    EXPECT_EQ(table.recordCount(), 0u);
    EXPECT_FALSE(table.firstRecord());

    ASSERT_TRUE(table.selectField("amount")) << "names compare without regard to case";
    EXPECT_EQ(table.fieldLength(), 10);
    EXPECT_EQ(table.fieldDecimals(), 2);
    EXPECT_FALSE(table.selectField("NOSUCH"));
    EXPECT_EQ(table.fieldLength(), 10) << "a failed select leaves the cursor";
    EXPECT_FALSE(table.selectField(""));
    ASSERT_TRUE(table.selectFieldNumber(3));
    EXPECT_FALSE(table.nextField());
    EXPECT_EQ(table.fieldType(), kFieldMemo) << "nextField on the last field stays there";

    char name[32] = {};
    char picture[32] = {};
    // The descriptor's text members are pointers, so they are aimed at buffers of the caller
    // before the call; getFieldDescriptor then fills in the name through them.
    FieldDescriptor out{};
    out.name = name;
    out.picture = picture;
    ASSERT_TRUE(table.selectField("NAME"));
    ASSERT_TRUE(table.getFieldDescriptor(&out));
    EXPECT_STREQ(name, "NAME");
    EXPECT_EQ(out.number, 1);
    EXPECT_EQ(out.length, 20);
    EXPECT_EQ(out.type, kFieldCharacter);
}

TEST_F(TableTest, AMissingMemoFileIsMadeOnlyWhenAMemoIsWritten) {
    startScriptSession("");
    std::string memoName;
    {
        DataTable table(kDriverName, path("memo.dbf").c_str(), false);
        structure(table, {field("NOTES", kFieldMemo, 10)});
    }
    {
        DataTable table(kDriverName, path("memo.dbf").c_str(), false);
        memoName = table.memoFileName();
        EXPECT_TRUE(std::filesystem::exists(memoName)) << "a new table comes with its memo file";
    }
    // Removed while no table object is open on it, so the next one meets a table whose memo field
    // has no memo file.
    std::filesystem::remove(memoName);
    DataTable table(kDriverName, path("memo.dbf").c_str(), false);
    EXPECT_EQ(table.lastError(), 0);
    EXPECT_FALSE(std::filesystem::exists(memoName)) << "not made by opening the table";
    ASSERT_TRUE(table.selectField("NOTES"));
    ASSERT_TRUE(table.putFieldText("a memo"));
    ASSERT_TRUE(table.appendRecord());
    // Checked after appendRecord, so the test does not fix whether putting the text or appending
    // the record makes the file.
    ASSERT_TRUE(std::filesystem::exists(memoName));
    ASSERT_TRUE(table.firstRecord());
    EXPECT_EQ(get(table, "NOTES"), "a memo");
    EXPECT_EQ(takeTranscript(), "");
}

// A memo file of 0 bytes (a stop between making it and writing its header) is one not made yet:
// the table opens without a word, and the first memo written gives it its header.
TEST_F(TableTest, AnEmptyMemoFileIsTakenAsANewOne) {
    startScriptSession("");
    for (const char* name : {"memo.dbf", "fox.dbf"}) {
        SCOPED_TRACE(name);
        std::string memoName;
        {
            if (std::string(name) == "fox.dbf") {
                std::string header(512, '\0');  // a FoxPro memo file makes a FoxPro table
                header[3] = 8;
                header[7] = 64;
                // The memo file has to be there before the table is constructed, because its
                // presence decides which kind of table is made. Block 8 of 64 bytes is the first
                // free one after the 512-byte header.
                writeFile(path("fox.fpt"), header);
            }
            DataTable table(kDriverName, path(name).c_str(), false);
            structure(table, {field("NOTES", kFieldMemo, 10)});
            memoName = table.memoFileName();
        }
        // Emptying the file also wipes the header it had, including the FoxPro block size, so the
        // reopened table has to start the memo file anew.
        writeFile(memoName, "");
        DataTable table(kDriverName, path(name).c_str(), false);
        EXPECT_EQ(table.lastError(), 0);
        // Both memos are written under one hold, so the second must find its place after the first
        // without the table being opened again; reading both back shows that neither overwrote the
        // other.
        ASSERT_TRUE(table.holdFiles(true));
        for (const char* text : {"first", "second"}) {
            ASSERT_TRUE(put(table, "NOTES", text));
            ASSERT_TRUE(table.appendRecord());
        }
        ASSERT_TRUE(table.releaseFiles());
        // The table keeps the memo file name it had before the file was emptied.
        EXPECT_EQ(memoName, table.memoFileName());
        ASSERT_TRUE(table.firstRecord());
        EXPECT_EQ(get(table, "NOTES"), "first");
        ASSERT_TRUE(table.nextRecord());
        EXPECT_EQ(get(table, "NOTES"), "second");
        EXPECT_EQ(takeTranscript(), "");
    }
}

TEST(DuplicateString, CopiesAndPassesNullThrough) {
    EXPECT_EQ(duplicateString(nullptr), nullptr);
    // HeapText takes ownership of the copy, so it is released when the test ends.
    HeapText copy(duplicateString("abc"));
    EXPECT_STREQ(copy.get(), "abc");
}

TEST(GetDate, StoresYearsSince1900InEightBits) {
    struct Case {
        int year, month, day, yearByte;
    };
    // The stored byte is the year less 1900: 2005 gives 105. Eight bits hold 255 at most, so the
    // range ends with 2155.
    for (const Case& c : {Case{1996, 3, 5, 96}, Case{2005, 12, 31, 105}, Case{1995, 1, 1, 95}}) {
        std::uint8_t year = 0, month = 0, day = 0;
        EXPECT_EQ(storeDate(c.year, c.month, c.day, &year, &month, &day), 1);
        EXPECT_EQ(year, c.yearByte);
        EXPECT_EQ(month, c.month);
        EXPECT_EQ(day, c.day);
    }
    std::uint8_t year = 0, month = 0, day = 0;
    EXPECT_EQ(K_GETDATE(&year, &month, &day), 1);
    // K_GETDATE takes the current date, so exact values cannot be checked; 120 stands for 2020 and
    // holds for a clock set to that year or later.
    EXPECT_GE(year, 120);
    EXPECT_GE(month, 1);
    EXPECT_GE(day, 1);
}

}  // namespace
