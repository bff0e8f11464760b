// Tables: the header written for a new table, records of every type both ways, deleted records.
#include "tests/plugins/vmq/vmq_test_support.h"

#include "quillmox/driver/driver_host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t kLongCharacter = 0x43000001;  // a character field with its letter: longer than 254

const std::vector<FieldShape> kAllTypes = {
    {"NAME", kFieldCharacter, 12}, {"AMOUNT", kFieldNumeric, 9, 2}, {"COUNT", kFieldNumeric, 5},
    {"BORN", kFieldDate, 8},       {"ACTIVE", kLogical, 1},         {"NOTES", kFieldMemo, 10},
};

TEST(VmqTable, FileCapsGiveTheFormatsFigures) {
    FileCaps caps;
    // Filled with 0xff so that a figure the driver fails to set, a zero one included, does not
    // pass by chance.
    std::memset(&caps, 0xff, sizeof caps);
    ASSERT_EQ(vmq().GetFileCaps(&caps), 0);
    EXPECT_EQ(caps.longestName, 11) << "a name may fill all 11 bytes of its descriptor";
    EXPECT_GE(caps.longestPicture, 4);
    EXPECT_GE(caps.addKeyTextSize, 254);
    EXPECT_GE(caps.removeKeyTextSize, 254);
    EXPECT_EQ(caps.memoReferenceWidth, 10);
    EXPECT_EQ(caps.trailingBytes, 0);
    EXPECT_EQ(caps.reserved0[0], 0);
}

// The driver takes a host table of the contract's version alone, and keeps working over the one it
// has when it refuses another.
TEST(VmqTable, AHostTableOfAnotherVersionIsRefused) {
    // Called for its effect alone, before the driver's symbols and its host table are used below.
    vmq();
    const auto attach = reinterpret_cast<AttachHostFn>(driverSymbol(kAttachHostName));
    ASSERT_NE(attach, nullptr);
    // A copy, so that changing the version leaves the host table the driver works with untouched.
    DriverHost other = *driverHost();
    other.version = kDriverContractVersion + 1;
    DriverContext context;
    EXPECT_NE(attach(&other, &context), 0);
    EXPECT_NE(attach(nullptr, &context), 0);
    const ScratchFolder folder;
    TestTable table(folder.file("t.dbf"));
    // Making a table after both refusals shows that the earlier host is still attached.
    EXPECT_EQ(table.create({{"NAME", kFieldCharacter, 4}}), 0);
}

TEST(VmqTable, NewTableIsDbase3WithItsDateAndEndMark) {
    ScratchFolder folder;
    TestTable plain(folder.file("plain.dbf"));
    ASSERT_EQ(plain.create({{"NAME", kFieldCharacter, 12}, {"N", kFieldNumeric, 4}}), 0);
    std::string bytes = readFile(plain.path());
    // The fixed header of 32 bytes, two field descriptors of 32, the 0x0D that closes them and the
    // 0x1A end mark: 98 bytes.
    ASSERT_EQ(bytes.size(), 32u + 2 * 32 + 1 + 1);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x03);
    EXPECT_EQ(bytes.substr(1, 3), std::string({char(kTestYear), char(kTestMonth), char(kTestDay)}));
    EXPECT_EQ(bytes[32 + 64], 0x0D);
    EXPECT_EQ(bytes.back(), 0x1A);
    // The record length counts the deleted mark: 1 + 12 + 4 = 17.
    EXPECT_EQ(static_cast<unsigned char>(bytes[10]), 1 + 12 + 4);

    TestTable memo(folder.file("memo.dbf"));
    ASSERT_EQ(memo.create(kAllTypes), 0);
    // A single memo field turns the type byte from 0x03 to 0x83.
    EXPECT_EQ(static_cast<unsigned char>(readFile(memo.path())[0]), 0x83);
}

TEST(VmqTable, EveryTypeReadsBackAsWritten) {
    ScratchFolder folder;
    TestTable table(folder.file("all.dbf"));
    ASSERT_EQ(table.create(kAllTypes), 0);
    // The memo file has to be in place, with its header, before a record with a memo is appended.
    writeFile(table.memoPath(), "");
    int memo = ::open(table.memoPath().c_str(), O_RDWR);
    ASSERT_EQ(vmq().MemoFileWriteHeader(static_cast<std::int16_t>(memo), table.memoPath().c_str()), 0);
    ::close(memo);

    table.blank();
    table.put("NAME", "Ann");
    table.put("AMOUNT", "1234.5");
    table.put("COUNT", "-17");
    // Dates are put in their stored form, year first, and read back as text in the system date
    // order.
    table.put("BORN", "19931231");
    table.put("ACTIVE", "t");
    table.putMemo("NOTES", "first line\r\nsecond line");
    ASSERT_EQ(table.append(), 0);
    EXPECT_EQ(table.number(), 1u);
    EXPECT_EQ(table.count(), 1u);
    // Taken after the append, since the write itself may settle the buffer: "1234.5" becomes "
    // 1234.50" and "t" becomes "T".
    std::vector<char> written = table.buffer();

    table.blank();
    ASSERT_EQ(table.append(), 0);  // a blank record: every value empty
    EXPECT_EQ(table.number(), 2u);

    ASSERT_EQ(table.read(1), 0);
    EXPECT_EQ(table.buffer(), written) << "a record reads back as the write left its buffer";
    EXPECT_EQ(table.get("NAME"), "Ann         ");
    EXPECT_EQ(table.get("AMOUNT"), "  1234.50");
    EXPECT_EQ(table.get("COUNT"), "  -17");
    EXPECT_EQ(table.get("BORN"), "12/31/1993");
    EXPECT_EQ(table.get("ACTIVE"), "T");
    EXPECT_EQ(table.getMemo("NOTES"), "first line\r\nsecond line");
    EXPECT_EQ(table.deleted(), 0);

    ASSERT_EQ(table.read(2), 0);
    EXPECT_EQ(table.get("NAME"), std::string(12, ' '));
    EXPECT_EQ(table.get("AMOUNT"), std::string(9, ' '));
    EXPECT_EQ(table.get("BORN"), "");
    EXPECT_EQ(table.get("ACTIVE"), " ");
    EXPECT_EQ(table.getMemo("NOTES"), "");

    std::string bytes = readFile(table.path());
    // Stored in two bytes, lowest first. For six fields it is 32 + 6 * 32 + 1 = 225.
    const auto headerLength =
        static_cast<std::size_t>(static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8);
    std::string record = bytes.substr(headerLength, 1 + 12 + 9 + 5 + 8 + 1 + 10);
    // The leading blank is the deleted mark. Numbers and the memo reference stand at the right of
    // their fields, text at the left, and the date takes 8 bytes, not the 10 of its text form.
    EXPECT_EQ(record, " Ann           1234.50  -1719931231T         1");
    EXPECT_EQ(bytes[4], 2);
    EXPECT_EQ(bytes.back(), 0x1A);
    // Two records exist, so the third is reported as missing and not as an empty one.
    EXPECT_EQ(table.read(3), kDriverNoRecord);
}

TEST(VmqTable, ReportedFieldsDescribeTheTextForms) {
    ScratchFolder folder;
    TestTable table(folder.file("fields.dbf"));
    ASSERT_EQ(table.create(kAllTypes), 0);
    struct Expected {
        const char* name;
        std::uint32_t type;
        std::uint16_t length;
        std::uint8_t decimals;
    };
    // The type carries the decimals above its low byte: 2 + (2 << 8) = 0x202 for AMOUNT, and plain
    // 2 for COUNT. BORN is reported with 10, the width of "12/31/1993", though the file keeps 8.
    const Expected expected[] = {{"NAME", 1, 12, 0}, {"AMOUNT", 0x202, 9, 2}, {"COUNT", 2, 5, 0},
                                 {"BORN", 8, 10, 0}, {"ACTIVE", 5, 1, 0},     {"NOTES", kFieldMemo, 10, 0}};
    std::vector<FieldDescriptor*> fields = table.descriptors();
    ASSERT_EQ(fields.size(), std::size(expected));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        EXPECT_STREQ(fields[i]->name, expected[i].name);
        // Field numbers start at 1, while the list is indexed from 0.
        EXPECT_EQ(fields[i]->number, static_cast<std::int32_t>(i + 1));
        EXPECT_EQ(fields[i]->type, expected[i].type) << expected[i].name;
        EXPECT_EQ(fields[i]->length, expected[i].length) << expected[i].name;
        EXPECT_EQ(fields[i]->decimals, expected[i].decimals) << expected[i].name;
    }
    EXPECT_STREQ(fields[0]->picture, "12X");
    EXPECT_STREQ(fields[1]->picture, "9#");
}

TEST(VmqTable, LongNamesAreCutAndMadeUnique) {
    ScratchFolder folder;
    TestTable table(folder.file("names.dbf"));
    ASSERT_EQ(table.create({{"CUSTOMERNUMBER", kFieldCharacter, 4},
                            {"CustomerNumberTwo", kFieldCharacter, 4},
                            {"", kFieldCharacter, 4},
                            {"SHORT", kFieldCharacter, 4},
                            {"short", kFieldCharacter, 4}}),
              0);
    std::vector<std::string> names;
    for (FieldDescriptor* field : table.descriptors())
        names.push_back(field->name);
    // Names are cut to 10 characters and compared without regard to case. "CustomerNu" would
    // repeat the first name, so it is shortened once more to make room for "_1", and keeps its own
    // letters. The nameless third field is called after its position.
    EXPECT_EQ(names, (std::vector<std::string>{"CUSTOMERNU", "Customer_1", "FIELD3", "SHORT", "short_1"}));
}

TEST(VmqTable, WidthsAreKeptWithinTheFormat) {
    ScratchFolder folder;
    TestTable table(folder.file("widths.dbf"));
    ASSERT_EQ(table.create({{"WIDE", kFieldCharacter, 254},
                            {"LONG", kLongCharacter, 300},
                            {"BIG", kFieldNumeric, 30, 25},
                            {"D", kFieldDate, 10}}),
              0);
    std::vector<FieldDescriptor*> fields = table.descriptors();
    EXPECT_EQ(fields[0]->length, 254);
    EXPECT_EQ(fields[1]->length, 300);  // a long character field, stored as Clipper stores it
    EXPECT_EQ(fields[1]->type, kLongCharacter);
    // Drops WIDE, so from here index 1 is BIG. Its 30 digits are held to 20 and its 25 decimals to
    // 18.
    fields.erase(fields.begin());
    EXPECT_EQ(fields[1]->length, 20);
    EXPECT_EQ(fields[1]->decimals, 18);
    // The fields' texts, then the record as stored (its date in 8), then a bit for each field.
    EXPECT_EQ(table.recordLength(), (1u + 254 + 300 + 20 + 10) + (1u + 254 + 300 + 20 + 8) + 1);
    const std::string bytes = readFile(table.path());
    // The descriptor of the second field starts at 32 + 32 = 64. Its width is split over two
    // bytes, 44 at 16 and 1 at 17: 44 + 1 * 256 = 300.
    EXPECT_EQ(static_cast<unsigned char>(bytes[64 + 16]), 300 & 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[64 + 17]), 300 >> 8);
    TestTable wider(folder.file("wider.dbf"));
    ASSERT_EQ(wider.create({{"WIDE", kFieldCharacter, 300}}), 0);
    EXPECT_EQ(wider.descriptors()[0]->length, 254) << "a plain character field stays within 254";
}

TEST(VmqTable, WriteHeaderRefusesATableWithContents) {
    ScratchFolder folder;
    TestTable table(folder.file("kept.dbf"));
    ASSERT_EQ(table.create({{"NAME", kFieldCharacter, 4}}), 0);
    table.blank();
    table.put("NAME", "keep");
    ASSERT_EQ(table.append(), 0);
    std::string before = readFile(table.path());
    // A valid field list is passed, so the refusal comes from the record already in the file and
    // not from the arguments.
    FieldNode* list = table.field("NAME");
    std::uint32_t length = 0, header = 0, count = 0;
    int file = ::open(table.path().c_str(), O_RDWR);
    EXPECT_NE(vmq().WriteHeader(static_cast<std::int16_t>(file), table.path().c_str(), &list, &length, &header, &count),
              0);
    ::close(file);
    // The whole file is compared, so a header rewritten before the refusal would be noticed.
    EXPECT_EQ(readFile(table.path()), before);
}

TEST(VmqTable, WrittenBufferIsTheRecordAsItReadsBack) {
    // Zero bytes of text, stray bytes in a date's room and a deleted mark that is none, written
    // into a table of text fields only and into one with a memo field as well.
    const std::vector<FieldShape> text{{"NAME", kFieldCharacter, 4},
                                       {"N", kFieldNumeric, 3},
                                       {"BORN", kFieldDate, 8},
                                       {"ACTIVE", kLogical, 1},
                                       {"CODE", kFieldCharacter, 3}};
    const std::vector<FieldShape> withMemo = [&text] {
        std::vector<FieldShape> fields = text;
        fields.push_back({"NOTES", kFieldMemo, 10});
        return fields;
    }();
    // The same steps run for both tables, because the buffer has to be settled the same way with a
    // memo field and without one.
    for (const std::vector<FieldShape>* fields : {&text, &withMemo}) {
        ScratchFolder folder;
        TestTable table(folder.file("settled.dbf"));
        ASSERT_EQ(table.create(*fields), 0);
        table.blank();
        std::vector<char>& buffer = table.buffer();
        // Neither a blank nor '*'. It has to be stored as a blank, and the record must not count
        // as deleted.
        buffer[0] = 'x';
        // The zero bytes, the one inside the text and the one at its end, are to become blanks: "a
        // b ".
        std::memcpy(buffer.data() + table.field("NAME")->offset, "a\0b\0", 4);
        table.put("N", "7");
        // The date's room in the buffer is 10 bytes, its text width, while the value put there
        // takes 8. The "xy" behind it must not survive the write.
        std::memcpy(buffer.data() + table.field("BORN")->offset, "19931231xy", 10);
        table.put("ACTIVE", "t");
        ASSERT_EQ(table.append(), 0);
        // Copied before the read, which fills the same buffer again.
        const std::vector<char> written = table.buffer();
        ASSERT_EQ(table.read(1), 0);
        EXPECT_EQ(table.buffer(), written) << fields->size() << " fields";
        EXPECT_EQ(table.deleted(), 0);
        EXPECT_EQ(table.get("NAME"), "a b ");
        EXPECT_EQ(table.get("BORN"), "12/31/1993");
        EXPECT_EQ(table.get("CODE"), "   ");

        const std::string bytes = readFile(table.path());
        const auto headerLength =
            static_cast<std::size_t>(static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8);
        // The length stops short of a memo field, so one expected text serves both tables. CODE
        // was never put and is stored as blanks.
        EXPECT_EQ(bytes.substr(headerLength, 1 + 4 + 3 + 8 + 1 + 3), " a b   719931231T   ");
    }
}

TEST(VmqTable, DeletedMarkSetsTheFlagAndCanBeUndone) {
    ScratchFolder folder;
    TestTable table(folder.file("deleted.dbf"));
    ASSERT_EQ(table.create({{"NAME", kFieldCharacter, 4}}), 0);
    for (const char* name : {"one", "two", "six"}) {
        table.blank();
        table.put("NAME", name);
        ASSERT_EQ(table.append(), 0);
    }
    ASSERT_EQ(table.read(2), 0);
    // Acts on the record last read, here 2. The flag is checked at once, and again after a new
    // read to show that the mark reached the file.
    ASSERT_EQ(table.markDeleted(true), 0);
    EXPECT_EQ(table.deleted(), 1);
    ASSERT_EQ(table.read(2), 0);
    EXPECT_EQ(table.deleted(), 1);
    EXPECT_EQ(table.get("NAME"), "two ");
    // The record before the marked one has to stay as it was.
    ASSERT_EQ(table.read(1), 0);
    EXPECT_EQ(table.deleted(), 0);

    table.blank();
    table.buffer()[0] = '*';  // a record written with the mark is stored deleted
    table.put("NAME", "gone");
    ASSERT_EQ(table.append(), 0);
    ASSERT_EQ(table.read(4), 0);
    EXPECT_EQ(table.deleted(), 1);

    ASSERT_EQ(table.read(2), 0);
    ASSERT_EQ(table.markDeleted(false), 0);
    ASSERT_EQ(table.read(2), 0);
    EXPECT_EQ(table.deleted(), 0);
}

TEST(VmqTable, UpdateRewritesOneRecordInPlace) {
    ScratchFolder folder;
    TestTable table(folder.file("update.dbf"));
    ASSERT_EQ(table.create({{"NAME", kFieldCharacter, 4}, {"N", kFieldNumeric, 3}}), 0);
    for (const char* name : {"one", "two"}) {
        table.blank();
        table.put("NAME", name);
        ASSERT_EQ(table.append(), 0);
    }
    // The read chooses the record that update() writes and fills the buffer, which is how NAME
    // survives although only N is put.
    ASSERT_EQ(table.read(1), 0);
    table.put("N", "7");
    ASSERT_EQ(table.update(), 0);
    EXPECT_EQ(table.number(), 1u);
    EXPECT_EQ(table.count(), 2u);
    ASSERT_EQ(table.read(1), 0);
    EXPECT_EQ(table.get("NAME"), "one ");
    EXPECT_EQ(table.get("N"), "  7");
    // A record written one byte too long or at the wrong offset would damage this neighbour.
    ASSERT_EQ(table.read(2), 0);
    EXPECT_EQ(table.get("NAME"), "two ");
}

TEST(VmqTable, OffsetsAndRecordNumbersConvert) {
    ScratchFolder folder;
    TestTable table(folder.file("offsets.dbf"));
    ASSERT_EQ(table.create({{"NAME", kFieldCharacter, 9}}), 0);  // header 65 bytes, records of 10
    std::uint32_t header = 0;
    {
        std::uint32_t length = 0, count = 0;
        FieldNode* fields = nullptr;
        int file = ::open(table.path().c_str(), O_RDONLY);
        // The conversions below get only the header value this call fills in, so it has to come
        // first.
        ASSERT_EQ(
            vmq().ReadHeader(static_cast<std::int16_t>(file), nullptr, &fields, &length, &header, &count, testAllocate),
            0);
        ::close(file);
    }
    std::uint32_t number = 3;
    std::int64_t offset = 0;
    // Returns 1 on success, unlike most calls here. The table has no records, so the offset is
    // plain arithmetic: record 3 starts at 65 + 2 * 10 = 85.
    ASSERT_EQ(vmq().RecordNumberToByteOffset(&number, &header, &offset), 1);
    EXPECT_EQ(offset, 65 + 2 * 10);
    // 85 + 9 = 94 is the last byte of record 3, so an offset anywhere inside a record gives that
    // record's number.
    offset += 9;
    EXPECT_EQ(vmq().ByteOffsetToRecordNumber(&offset, &header, nullptr), 3);
    // An offset within the 65 header bytes belongs to no record and gives 0.
    offset = 10;
    EXPECT_EQ(vmq().ByteOffsetToRecordNumber(&offset, &header, nullptr), 0);
}

TEST(VmqTable, EmptyFileIsATableWithoutFields) {
    ScratchFolder folder;
    writeFile(folder.file("empty.dbf"), "");
    TestTable table(folder.file("empty.dbf"));
    ASSERT_EQ(table.open(), 0);
    EXPECT_TRUE(table.descriptors().empty());
    EXPECT_EQ(table.count(), 0u);
    // Starts at 99, so the zero below has to be written by the call.
    std::uint32_t count = 99;
    ASSERT_EQ(table.recordCount(count), 0);
    EXPECT_EQ(count, 0u);
}

}  // namespace

namespace {

TEST(VmqTable, TablesPastTwoGigabytesReadAndWrite) {
    ScratchFolder folder;
    TestTable table(folder.file("big.dbf"));
    ASSERT_EQ(table.create({{"NAME", kFieldCharacter, 9}}), 0);  // header 65 bytes, records of 10
    // 65 + 2,500,000,000 bytes is beyond 2,147,483,647, the largest offset a signed 32-bit number
    // can hold.
    constexpr std::uint32_t kRecords = 250'000'000;              // 2.5 GB, kept sparse
    int file = ::open(table.path().c_str(), O_RDWR);
    // Extends the file without writing the records: the added bytes read as zeros and take up next
    // to no disk space where the file system supports sparse files.
    ASSERT_EQ(::ftruncate(file, 65 + static_cast<off_t>(kRecords) * 10), 0);
    // The header keeps the count at offset 4, lowest byte first: 250,000,000 is 0x0EE6B280, stored
    // as 80 B2 E6 0E.
    unsigned char count[4] = {kRecords & 0xff, (kRecords >> 8) & 0xff, (kRecords >> 16) & 0xff, kRecords >> 24};
    ASSERT_EQ(::pwrite(file, count, 4, 4), 4);
    ::close(file);
    // Opened again because the count was changed behind the table object's back.
    ASSERT_EQ(table.open(), 0);
    ASSERT_EQ(table.count(), kRecords);
    // Record 250,000,000 starts at 65 + 249,999,999 * 10 = 2,500,000,055. Reading it also makes it
    // the record that update() rewrites.
    ASSERT_EQ(table.read(kRecords), 0);
    table.put("NAME", "last");
    ASSERT_EQ(table.update(), 0);
    table.blank();
    table.put("NAME", "appended");
    ASSERT_EQ(table.append(), 0);
    EXPECT_EQ(table.number(), kRecords + 1);
    // Read again after the append, to show that the new record did not land on the last one.
    ASSERT_EQ(table.read(kRecords), 0);
    EXPECT_EQ(table.get("NAME"), "last     ");
    ASSERT_EQ(table.read(kRecords + 1), 0);
    EXPECT_EQ(table.get("NAME"), "appended ");
}

}  // namespace
