// The xBase variants beyond dBASE III: Visual FoxPro's types and nulls, level 7 tables, production
// indexes, and headers that do not hold together.
#include "tests/plugins/vmq/vmq_peer_support.h"

#include "quillmox/driver/value_notes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

namespace {

// Builds tables in several xBase layouts, some through the driver and some by setting header bytes
// by hand, and checks what the driver reads, writes or refuses. Tests that need an unusual header
// take a table's bytes with readFile, change some and put them back with writeFile, then work on
// the table through TestTable and compare field texts or raw bytes. level7Table supplies the level
// 7 image that two tests share, with putLittle16 and big32 laying down its numbers. Offsets count
// a 32-byte header and 32-byte descriptors, but 68 and 48 at level 7. kNullable is or-ed into a
// field type.
constexpr std::uint32_t kNullable = 0x00100000;
constexpr std::uint32_t kVisualFoxVarChar = 0x56000001;

// Stores the low byte first, as the header keeps its lengths: 357 goes in as 0x65, then 0x01. The
// bytes are overwritten in place, so the string must already hold at + 1.
void putLittle16(std::string& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = static_cast<char>(value & 0xFF);
    bytes[at + 1] = static_cast<char>(value >> 8);
}

// The braces build the string from four characters, so zero bytes stay in it. Level 7 integers are
// passed with their sign bit already flipped: 7 becomes 0x80000007, and -5, which is 0xFFFFFFFB,
// becomes 0x7FFFFFFB.
std::string big32(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// 08/16/2000 17:21:41.310 as dBASE stores it, and the same second without its milliseconds.
const std::string kStampOf16August2000("\x42\xCC\xB2\x0E\x03\x40\xDF\x00", 8);
// Differs from the stamp above in one byte. At this size the double's last bit is worth 1/128
// millisecond, so a step in the seventh byte is 2 milliseconds, and 0xDF - 0x44 = 155 steps make
// the 310 milliseconds. The explicit length keeps the closing zero byte.
const std::string kWholeSecondStamp("\x42\xCC\xB2\x0E\x03\x40\x44\x00", 8);

// A level 7 table: a 68-byte header, 48-byte descriptors, binary numbers big-endian with the sign bit
// inverted, timestamps a big-endian double of milliseconds.
std::string level7Table() {
    struct Field {
        const char* name;
        char type;
        unsigned char length;
    };
    // Both long names begin with the same ten characters, so cutting them to ten makes them clash;
    // Level7TablesReadValueForValue relies on that.
    const Field fields[] = {
        {"PRODUCT_NAME_LONG", 'C', 10}, {"QTY", 'I', 4}, {"RATIO", 'O', 8}, {"MADE", 'D', 8}, {"ID", '+', 4},
        {"PRODUCT_NAME_SHORT", '@', 8}};
    const std::size_t count = sizeof fields / sizeof fields[0];
    // Six descriptors give 68 + 288 + 1 = 357; the last byte is the 0x0D that ends the
    // descriptors.
    const std::size_t headerLength = 68 + 48 * count + 1;
    std::string bytes(headerLength, '\0');
    bytes[0] = 0x04;
    bytes[4] = 2;
    putLittle16(bytes, 8, static_cast<std::uint16_t>(headerLength));
    // The delete mark and then the field lengths, 43 bytes in all. The sum has to agree with the
    // fields above and with the records appended below.
    putLittle16(bytes, 10, 1 + 10 + 4 + 8 + 8 + 4 + 8);
    bytes[29] = 0x03;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = 68 + 48 * i;
        // Copies the name without its terminator; the zeros the string was filled with end it
        // within its 32 bytes.
        std::memcpy(&bytes[at], fields[i].name, std::strlen(fields[i].name));
        bytes[at + 32] = fields[i].type;
        bytes[at + 33] = static_cast<char>(fields[i].length);
    }
    bytes[headerLength - 1] = 0x0D;
    // A positive double has only its sign bit flipped, so its first bytes 40 04 become C0 04,
    // while a negative one has all its bits inverted, C0 04 to 3F FB. This makes the bytes sort in
    // number order.
    const std::string positive("\xC0\x04\0\0\0\0\0\0", 8);              // 2.5
    const std::string negative("\x3F\xFB\xFF\xFF\xFF\xFF\xFF\xFF", 8);  // -2.5
    // The first blank marks the record as not deleted, and the name is filled to its ten bytes. A
    // piece of another length would shift the fields after it.
    bytes += std::string(" Widget    ") + big32(0x7FFFFFFB) + positive + "19940704" + big32(0x80000001) +
             kStampOf16August2000;
    // Eight blanks for the date and eight zero bytes for the timestamp are the empty forms, which
    // must read as empty text.
    bytes += std::string(" Gadget    ") + big32(0x80000007) + negative + "        " + big32(0x80000002) +
             std::string(8, '\0');
    return bytes + "\x1A";
}

// GetMeasuredRecordTexts and GetRecordTextViews give each field's text as ProcessFieldRead does, in
// every date order, for every kind of field: texts kept padded, numbers and dates converted, nulls
// and empty values, and memo fields empty; a table's _NullFlags, which the engine is not shown,
// has no text among them.
TEST(VmqFormats, RecordTextsAreTheFieldTexts) {
    ScratchFolder folder;
    writeFile(folder.file("seven.dbf"), level7Table());
    TestTable seven(folder.file("seven.dbf"));
    ASSERT_EQ(seven.open(), 0);
    TestTable three(folder.file("three.dbf"));
    ASSERT_EQ(three.create({{"NAME", kFieldCharacter, 12},
                            {"AMOUNT", kFieldNumeric | (2u << 8), 9, 2},
                            {"BORN", kFieldDate, 8},
                            {"ACTIVE", kLogical, 1},
                            {"NOTES", kFieldMemo, 10}}),
              0);
    // The middle row leaves name, amount and date empty, so empty values are compared as well as
    // converted ones.
    for (const auto& [name, amount, born] :
         {std::tuple{"Ann", "12.5", "19931231"}, std::tuple{"", "", ""}, std::tuple{"Bo Bo", "-0.25", "20000229"}}) {
        three.blank();
        three.put("NAME", name);
        three.put("AMOUNT", amount);
        three.put("BORN", born);
        three.put("ACTIVE", "t");
        ASSERT_EQ(three.append(), 0);
    }
    TestTable fox(folder.file("fox.dbf"));
    ASSERT_EQ(fox.create({{"NAME", kFieldCharacter | kNullable, 8},
                          {"COUNT", kVisualFoxInteger | kNullable, 11},
                          {"STAMP", kVisualFoxDateTime | kNullable, 19}}),
              0);
    // An empty text in the nullable COUNT stores a null, so the second record brings one into the
    // comparison.
    for (const char* count : {"7", ""}) {
        fox.blank();
        fox.put("NAME", "Ann");
        fox.put("COUNT", count);
        fox.put("STAMP", "08/16/2000 17:21:41");
        ASSERT_EQ(fox.append(), 0);
    }
    SettingsFolder settings;
    // The tables stay open while the profile changes, so record texts that kept an earlier order
    // would differ from the field texts.
    for (const char* order : {"0", "1", "2"}) {
        writeFile(settings.file("WIN.INI"), std::string("[intl]\niDate=") + order + "\n");
        for (TestTable* table : {&seven, &three, &fox}) {
            for (std::uint32_t number = 1; number <= table->count(); ++number) {
                ASSERT_EQ(table->read(number), 0);
                std::vector<std::string> expected;
                // The expected texts come from single-field reads in descriptor order; a memo is
                // expected empty whatever its stored bytes are.
                for (const FieldDescriptor* field : table->descriptors())
                    expected.push_back(field->type == kFieldMemo ? "" : table->get(field->name));
                EXPECT_EQ(table->recordTexts(), expected)
                    << table->path() << " record " << number << " order " << order;
                EXPECT_EQ(table->recordTextViews(), expected)
                    << table->path() << " record " << number << " order " << order;
            }
        }
    }
}

TEST(VmqFormats, Level7TablesReadValueForValue) {
    MonthFirstDates dates;
    ScratchFolder folder;
    writeFile(folder.file("seven.dbf"), level7Table());
    TestTable table(folder.file("seven.dbf"));
    ASSERT_EQ(table.open(), 0);
    ASSERT_EQ(table.count(), 2u);
    std::vector<FieldDescriptor*> fields = table.descriptors();
    ASSERT_EQ(fields.size(), 6u);
    EXPECT_STREQ(fields[0]->name, "PRODUCT_NA") << "names cut to 10 characters, as every other table's";
    // The cut name PRODUCT_NA is taken, so this field keeps eight characters and gains _1, which
    // stays within ten.
    EXPECT_STREQ(fields[5]->name, "PRODUCT__1");
    ASSERT_EQ(table.read(1), 0);
    EXPECT_EQ(table.get("PRODUCT_NA"), "Widget    ");
    EXPECT_EQ(table.get("QTY"), "-5");
    EXPECT_EQ(table.get("RATIO"), "2.5");
    EXPECT_EQ(table.get("MADE"), "07/04/1994");
    EXPECT_EQ(table.get("ID"), "1");
    EXPECT_EQ(table.get("PRODUCT__1"), "08/16/2000 17:21:41");
    ASSERT_EQ(table.read(2), 0);
    EXPECT_EQ(table.get("QTY"), "7");
    EXPECT_EQ(table.get("RATIO"), "-2.5");
    EXPECT_EQ(table.get("MADE"), "");
    EXPECT_EQ(table.get("ID"), "2");
    EXPECT_EQ(table.get("PRODUCT__1"), "") << "eight zero bytes are no timestamp";
    // Written back, the values keep their encoding.
    table.put("QTY", "-6");
    // Record 2 is the current one and had no timestamp. The text carries no milliseconds, so the
    // stored value is the whole second.
    table.put("PRODUCT__1", "08/16/2000 17:21:41");
    ASSERT_EQ(table.update(), 0);
    std::string bytes = readFile(table.path());
    // Counts back over the end-of-file byte and the 43-byte last record, then forward over the
    // delete mark and the ten-byte name to QTY. The stored 0x7FFFFFFA is -6 with its sign bit
    // flipped.
    EXPECT_EQ(bytes.substr(bytes.size() - 1 - 43 + 11, 4), big32(0x7FFFFFFA));
    EXPECT_EQ(bytes.substr(bytes.size() - 1 - 8, 8), kWholeSecondStamp);
    // An appended record's + field takes the table's next value, which then counts on by one.
    bytes[68 + 48 * 4 + 40] = 3;
    // ID is the fifth descriptor, and its next value starts at byte 40 there. The table is not
    // opened again here, so append must take the 3 from the header in the file and leave 4 behind.
    writeFile(table.path(), bytes);
    table.blank();
    table.put("ID", "");
    ASSERT_EQ(table.append(), 0);
    ASSERT_EQ(table.read(3), 0);
    EXPECT_EQ(table.get("ID"), "3");
    EXPECT_EQ(readFile(table.path())[68 + 48 * 4 + 40], 4);
    // A table written from the timestamp field gets a Visual FoxPro DateTime.
    TestTable copy(folder.file("copy.dbf"));
    ASSERT_EQ(copy.create({{"STAMP", fields[5]->type, fields[5]->length}}), 0);
    const std::string header = readFile(copy.path());
    EXPECT_EQ(static_cast<unsigned char>(header[0]), 0x30);
    // The type letter stands at byte 11 of a 32-byte descriptor.
    EXPECT_EQ(header[32 + 11], 'T');
    copy.put("STAMP", "08/16/2000 17:21:41");
    ASSERT_EQ(copy.append(), 0);
    ASSERT_EQ(copy.read(1), 0);
    EXPECT_EQ(copy.get("STAMP"), "08/16/2000 17:21:41");
}

TEST(VmqFormats, VisualFoxValuesAndNullsRoundTrip) {
    MonthFirstDates dates;
    ScratchFolder folder;
    TestTable table(folder.file("fox.dbf"));
    ASSERT_EQ(table.create({{"NAME", kFieldCharacter | kNullable, 8},
                            {"COUNT", kVisualFoxInteger | kNullable, 11},
                            {"RATIO", kVisualFoxDouble, 24},
                            {"COST", kVisualFoxCurrency, 21},
                            {"STAMP", kVisualFoxDateTime | kNullable, 19},
                            {"CODE", kVisualFoxVarChar, 6}}),
              0);
    const std::string header = readFile(table.path());
    EXPECT_EQ(static_cast<unsigned char>(header[0]), 0x30);
    ASSERT_EQ(table.descriptors().size(), 6u) << "_NullFlags is not shown";
    struct Row {
        // The first line holds the texts put in, the second the texts expected back.
        const char *count, *ratio, *cost, *stamp, *code;
        const char *countRead, *ratioRead, *costRead, *stampRead, *codeRead;
    };
    // COUNT rounds 12.6 to 13, and COST keeps four decimals, so -1.23456 comes back as -1.2346.
    // What is no number becomes a null in the nullable COUNT but 0 in RATIO and COST, which are
    // not nullable. The codes abc and abcdef are a VarChar shorter than its six bytes and one that
    // fills them; both come back without padding.
    const Row rows[] = {
        {"12.6", "0.1", "-1.23456", "02/29/2000 23:59:59", "abc", "13", "0.1", "-1.2346", "02/29/2000 23:59:59", "abc"},
        {"", "1e300", "0", "", "abcdef", "", "1e+300", "0.0000", "", "abcdef"},  // nulls; a full VarChar
        {"abc", "x", "$1", "02/30/2000", "", "", "0", "0.0000", "", ""},         // no numbers, an impossible date
    };
    for (const Row& row : rows) {
        table.blank();
        table.put("NAME", "Ann");
        table.put("COUNT", row.count);
        table.put("RATIO", row.ratio);
        table.put("COST", row.cost);
        table.put("STAMP", row.stamp);
        table.put("CODE", row.code);
        ASSERT_EQ(table.append(), 0);
        // Reads the new record back, so the comparison is with what was stored and not with the
        // texts just put in.
        ASSERT_EQ(table.read(table.number()), 0);
        EXPECT_EQ(table.get("COUNT"), row.countRead) << row.count;
        EXPECT_EQ(table.get("RATIO"), row.ratioRead) << row.ratio;
        EXPECT_EQ(table.get("COST"), row.costRead) << row.cost;
        EXPECT_EQ(table.get("STAMP"), row.stampRead) << row.stamp;
        EXPECT_EQ(table.get("CODE"), row.codeRead) << row.code;
    }
}

TEST(VmqFormats, VisualFoxAutoIncrementFieldsAreNumberedByTheTable) {
    ScratchFolder folder;
    TestTable table(folder.file("auto.dbf"));
    ASSERT_EQ(table.create({{"ID", kVisualFoxInteger, 11}, {"NAME", kFieldCharacter, 4}}), 0);
    std::string bytes = readFile(table.path());
    // The version byte of a Visual FoxPro table with autoincrement fields. The header is changed
    // in the file, so the table is opened again before it is used.
    bytes[0] = 0x31;
    bytes[32 + 18] = 0x0C;  // ID: autoincrement, next value 100, step 5
    bytes[32 + 19] = 100;
    bytes[32 + 23] = 5;
    writeFile(table.path(), bytes);
    ASSERT_EQ(table.open(), 0);
    int unwritable = 0;
    {
        // Adds one for a value noted as unwritable and nothing for other kinds. The count travels
        // through the pointer because the lambda captures nothing, and the inner block ends the
        // scope before the reads below.
        const ValueNoteScope scope(
            [](void* count, std::int32_t kind) { *static_cast<int*>(count) += kind == kValueUnwritable; }, &unwritable);
        // The empty text leaves the numbering to the table and is not noted; the 7 is dropped with
        // a note.
        for (const char* given : {"", "7"}) {
            table.blank();
            table.put("ID", given);
            table.put("NAME", "abcd");
            ASSERT_EQ(table.append(), 0);
        }
    }
    EXPECT_EQ(unwritable, 1) << "the value given is noted";
    ASSERT_EQ(table.read(1), 0);
    EXPECT_EQ(table.get("ID"), "100");
    ASSERT_EQ(table.read(2), 0);
    EXPECT_EQ(table.get("ID"), "105") << "a value given is not taken: the table numbers the field";
    // Two records at step 5 take 100 and 105, leaving 100 + 2 * 5 = 110, which still fits the
    // lowest byte.
    EXPECT_EQ(static_cast<unsigned char>(readFile(table.path())[32 + 19]), 110) << "the next value";
}

TEST(VmqFormats, EmptyingAVisualFoxTableKeepsItsStructureAndCodePage) {
    ScratchFolder folder;
    TestTable table(folder.file("keep.dbf"));
    setNewTableCodePage(850);
    ASSERT_EQ(table.create({{"NAME", kFieldCharacter | kNullable, 8},
                            {"COUNT", kVisualFoxInteger, 11},
                            {"STAMP", kVisualFoxDateTime, 19},
                            {"NOTES", kFieldMemo, 10}}),
              0);
    // Reset before the header is rewritten, so the 0x02 expected at byte 29 has to come from the
    // table itself and not from the setting for new tables.
    setNewTableCodePage(0);
    // Without a record the count would be 0 already, and the check after rewriteHeader would show
    // nothing.
    table.blank();
    table.put("NAME", "Ann");
    ASSERT_EQ(table.append(), 0);
    const std::string before = readFile(table.path());
    // The casts to unsigned keep a byte of 128 or more from turning negative and spoiling the
    // length.
    const auto headerLength =
        static_cast<std::size_t>(static_cast<unsigned char>(before[8]) | static_cast<unsigned char>(before[9]) << 8);
    ASSERT_EQ(table.rewriteHeader(), 0);
    const std::string after = readFile(table.path());
    EXPECT_EQ(static_cast<unsigned char>(after[0]), 0x30);
    EXPECT_EQ(static_cast<unsigned char>(after[29]), 0x02);
    EXPECT_EQ(after.substr(4, 4), std::string(4, '\0')) << "no records";
    // Bytes 8 to 11 are the header length and the record length.
    EXPECT_EQ(after.substr(8, 4), before.substr(8, 4));
    EXPECT_EQ(after.substr(32, headerLength - 32), before.substr(32, headerLength - 32)) << "descriptors kept";
    // The header and one closing byte are left, so the record is gone from the file as well as
    // from the count.
    EXPECT_EQ(after.size(), headerLength + 1);
    EXPECT_EQ(table.descriptors().size(), 4u);
    EXPECT_EQ(table.descriptors()[1]->type, kVisualFoxInteger);
}

TEST(VmqFormats, ProductionIndexTablesAreReadButNeverChanged) {
    struct Case {
        unsigned char version;
        const char* indexFile;  // made beside the table, or null
        const char* named;
    };
    // The first index file exists and is named as the folder spells it; the second is only claimed
    // by the header, and its name follows the table's. Both must stop changes.
    const Case cases[] = {{0x03, "PROD.MDX", "PROD.MDX"}, {0xF5, nullptr, "prod.cdx"}};
    for (const Case& c : cases) {
        ScratchFolder folder;
        TestTable table(folder.file("prod.dbf"));
        ASSERT_EQ(table.create({{"NAME", kFieldCharacter, 4}}), 0);
        table.blank();
        table.put("NAME", "aaaa");
        ASSERT_EQ(table.append(), 0);
        // The record has to be appended before the header claims an index, as appends are refused
        // from then on. With its two bytes changed, this copy is also the image the file must
        // still match at the end.
        std::string bytes = readFile(table.path());
        bytes[0] = static_cast<char>(c.version);
        bytes[28] = 0x01;
        writeFile(table.path(), bytes);
        if (c.indexFile)
            writeFile(folder.file(c.indexFile), "index");
        ASSERT_EQ(table.open(), 0);
        ASSERT_EQ(table.read(1), 0);
        EXPECT_EQ(table.get("NAME"), "aaaa");
        EXPECT_EQ(checkTableChange(table.path()), 5);
        EXPECT_NE(driverWords(5).find(c.named), std::string::npos) << driverWords(5);
        table.blank();
        table.put("NAME", "bbbb");
        EXPECT_EQ(table.append(), 5);
        EXPECT_NE(driverWords(5).find(c.named), std::string::npos);
        // Reads the record again, so that update is tried on an existing record after the refused
        // append.
        ASSERT_EQ(table.read(1), 0);
        table.put("NAME", "cccc");
        EXPECT_EQ(table.update(), 5);
        EXPECT_EQ(readFile(table.path()), bytes) << "nothing changed";
    }
}

TEST(VmqFormats, NewTablesClaimNoProductionIndex) {
    ScratchFolder folder;
    TestTable table(folder.file("new.dbf"));
    // The field's last value is 1, yet byte 28 must stay 0, or later changes to the table would be
    // refused.
    ASSERT_EQ(table.create({{"NAME", kFieldCharacter, 4, 0, 1}}), 0);
    EXPECT_EQ(readFile(table.path())[28], 0);
    EXPECT_EQ(checkTableChange(table.path()), 0);
}

TEST(VmqFormats, ADecimalsByteInAnOrdinaryCharacterFieldIsPassedOver) {
    ScratchFolder folder;
    TestTable table(folder.file("odd.dbf"));
    ASSERT_EQ(table.create({{"NAME", kFieldCharacter, 4}, {"CITY", kFieldCharacter, 3}}), 0);
    table.blank();
    table.put("NAME", "abcd");
    table.put("CITY", "xyz");
    ASSERT_EQ(table.append(), 0);
    std::string bytes = readFile(table.path());
    bytes[32 + 17] = 2;  // would make NAME 516 long, which the record of 8 bytes cannot hold
    writeFile(table.path(), bytes);
    ASSERT_EQ(table.open(), 0);
    ASSERT_EQ(table.read(1), 0);
    EXPECT_EQ(table.get("NAME"), "abcd");
    // CITY starts at byte 5 of the record; a NAME of 2 * 256 + 4 = 516 bytes would have moved it
    // past the record's end.
    EXPECT_EQ(table.get("CITY"), "xyz");
}

TEST(VmqFormats, HeadersThatDoNotHoldTogetherAreRefusedSayingWhy) {
    ScratchFolder folder;
    TestTable sound(folder.file("sound.dbf"));
    ASSERT_EQ(sound.create({{"NAME", kFieldCharacter, 4}}), 0);
    const std::string bytes = readFile(sound.path());
    struct Case {
        std::size_t at;
        char value;
        const char* words;
    };
    // Byte 10 is the low byte of the record length, whose sound value is 1 + 4 = 5, and byte 8 the
    // low byte of the header length. Byte 48 is the width in the first descriptor, 32 + 16. A
    // record length of 1 leaves room for the delete mark alone.
    const Case cases[] = {
        {10, 10, "its header gives records of 10 bytes, but its fields make 5 bytes or more"},
        {0, 0x42, "its first byte, 0x42, names no table format"},
        {8, 0x7f, "its header length, 127, does not fit its field descriptors and the file"},
        {10, 1, "its records are 1 bytes long"},
        {48, 0, "its field NAME has a width of 0"},
    };
    for (const Case& c : cases) {
        // Starts from the sound bytes each time, so a refusal can come only from the one byte
        // changed.
        std::string broken = bytes;
        broken[c.at] = c.value;
        writeFile(sound.path(), broken);
        EXPECT_EQ(sound.open(), 11) << c.words;
        EXPECT_EQ(driverWords(11), c.words);
    }
    // Twenty bytes end inside the 32-byte header, before any descriptor.
    writeFile(sound.path(), bytes.substr(0, 20));
    EXPECT_EQ(sound.open(), 11);
    EXPECT_EQ(driverWords(11), "it is shorter than a table header");
}

}  // namespace
