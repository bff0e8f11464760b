// Fields read by their type letter in every kind of table, and values the driver cannot read as they
// are: none is dropped without a note.
#include "tests/plugins/vmq/vmq_peer_support.h"

#include "tests/quillmox/ascii/noted_values.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using Kinds = std::vector<std::int32_t>;

std::uint64_t bitsOf(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// 08/16/2000 17:21:41.310: a Visual FoxPro DateTime (Julian day, milliseconds) and a level 7
// timestamp.
const std::string kDateTime = littleEndian(2451773, 4) + littleEndian(62501310, 4);
const std::string kTimestamp("\x42\xCC\xB2\x0E\x03\x40\xDF\x00", 8);

// Opens the table written from the bytes and reads its first record: the texts of its fields, and
// what reading them noted.
struct ReadBack {
    std::vector<std::string> texts;  // as GetMeasuredRecordTexts gives them
    std::vector<std::string> views;  // as GetRecordTextViews gives them
    Kinds viewNotes;
    std::vector<std::string> got;  // as ProcessFieldRead gives them
    std::vector<std::string> names;
    Kinds notes;
};

ReadBack readFirst(const std::string& bytes) {
    ScratchFolder folder;
    writeFile(folder.file("t.dbf"), bytes);
    TestTable table(folder.file("t.dbf"));
    ReadBack back;
    EXPECT_EQ(table.open(), 0) << driverWords(11);
    NotedValues noted;
    if (table.read(1) != 0)
        return back;
    back.texts = table.recordTexts();
    back.notes = noted.take();
    back.views = table.recordTextViews();
    back.viewNotes = noted.take();
    for (const FieldDescriptor* field : table.descriptors()) {
        back.names.push_back(field->name);
        back.got.push_back(table.get(field->name));
    }
    noted.take();
    return back;
}

TEST(VmqTypeLetters, EachTypeIsReadByItsLetterInEveryKindOfTable) {
    MonthFirstDates dates;
    struct Case {
        const char* what;
        std::uint8_t version;
        StoredField field;
        std::string stored;
        std::string text;
    };
    const Case cases[] = {
        {"I in a dBASE III table", 0x03, {"N", 'I', 4}, littleEndian(static_cast<std::uint32_t>(-7), 4), "-7"},
        {"Y in a dBASE III table", 0x03, {"N", 'Y', 8, 4}, littleEndian(123456, 8), "12.3456"},
        {"B as a double in a dBASE III table", 0x03, {"N", 'B', 8}, littleEndian(bitsOf(2.5), 8), "2.5"},
        {"T in a dBASE III table", 0x03, {"N", 'T', 8}, kDateTime, "08/16/2000 17:21:41"},
        {"@ in a dBASE III table", 0x03, {"N", '@', 8}, kTimestamp, "08/16/2000 17:21:41"},
        {"O in a Visual FoxPro table", 0x30, {"N", 'O', 8}, bigEndian(bitsOf(2.5) ^ 0x8000000000000000, 8), "2.5"},
        {"O of eight zero bytes: no value", 0x30, {"N", 'O', 8}, std::string(8, '\0'), ""},
        {"+ in a Visual FoxPro table", 0x30, {"N", '+', 4}, bigEndian(0x80000003, 4), "3"},
        {"V without _NullFlags: the whole field", 0x03, {"N", 'V', 6}, std::string("abc\0\0\0", 6), "abc"},
        {"a FoxBASE+ table", 0x02, {"N", 'C', 3}, "abc", "abc"},
        {"a FoxPro table without memos", 0xFB, {"N", 'C', 3}, "abc", "abc"},
        {"a logical field of three bytes", 0x03, {"N", 'L', 3}, "T  ", "T  "},
        {"a character field of 300 in Visual FoxPro",
         0x30,
         {"N", 'C', 300},
         std::string(300, 'x'),
         std::string(300, 'x')},
    };
    for (const Case& c : cases) {
        const ReadBack back = readFirst(storedTable(c.version, {c.field}, {c.stored}));
        ASSERT_EQ(back.texts.size(), 1u) << c.what;
        EXPECT_EQ(back.texts[0], c.text) << c.what;
        EXPECT_EQ(back.views, back.texts) << c.what;
        EXPECT_EQ(back.got[0], c.text) << c.what;
        EXPECT_EQ(back.notes, Kinds{}) << c.what;
    }
}

TEST(VmqTypeLetters, NullFlagsAndElevenByteNamesInADbase3Table) {
    // A dBASE III version byte over Visual FoxPro's fields: a nullable I, its _NullFlags not shown,
    // and a name that fills all eleven bytes of its descriptor.
    const std::vector<StoredField> fields = {
        {"COUNT", 'I', 4, 0, 0x02}, {"ABCDEFGHIJK", 'C', 3}, {"_NullFlags", '0', 1, 0, 0x05}};
    for (const auto& [flags, count] : {std::pair{'\x01', ""}, std::pair{'\x00', "5"}}) {
        const ReadBack back = readFirst(storedTable(0x03, fields, {littleEndian(5, 4) + "abc" + flags}));
        EXPECT_EQ(back.names, (std::vector<std::string>{"COUNT", "ABCDEFGHIJK"}));
        EXPECT_EQ(back.got, (std::vector<std::string>{count, "abc"}));
    }
}

TEST(VmqTypeLetters, AVisualFoxHeaderWithoutRoomForItsBacklinkIsRead) {
    std::vector<StoredField> fields;
    std::string record;
    for (char name = 'A'; name < 'J'; ++name) {
        fields.push_back({std::string(1, name), 'C', 2});
        record += std::string(2, name);
    }
    const ReadBack back = readFirst(storedTable(0x30, fields, {record}, false));
    ASSERT_EQ(back.got.size(), 9u);
    EXPECT_EQ(back.got[8], "II");
}

TEST(VmqTypeLetters, ValuesThatCannotBeReadAsTheyAreAreNoted) {
    MonthFirstDates dates;
    struct Case {
        const char* what;
        StoredField field;
        std::string stored;
        const char* text;
        Kinds notes;
    };
    const Case cases[] = {
        {"a zero byte inside a text", {"N", 'C', 5}, std::string("ab\0cd", 5), "ab cd", {kValueZeroBytes}},
        {"zero bytes after a text only pad it", {"N", 'C', 5}, std::string("abc\0\0", 5), "abc", {}},
        {"a text after a leading zero byte", {"N", 'C', 4}, std::string("\0xyz", 4), "", {kValueZeroBytes}},
        {"zero bytes only", {"N", 'C', 4}, std::string(4, '\0'), "", {}},
        {"a number before zero bytes", {"N", 'N', 4}, std::string("12\0\x33", 4), "12", {}},
        {"a logical mark before a zero byte", {"N", 'L', 2}, std::string("T\0", 2), "T", {}},
        {"a stored date that is no date", {"N", 'D', 8}, "NotAYear", "", {kValueStoredNoDate}},
        {"an impossible date", {"N", 'D', 8}, "19950230", "", {kValueStoredNoDate}},
        {"a blank date", {"N", 'D', 8}, "        ", "", {}},
        {"a date of zeros", {"N", 'D', 8}, "00000000", "", {}},
        {"a type the driver does not know", {"N", 'X', 4}, "ab12", "ab12", {kValueUnknownType}},
        {"an unknown type byte", {"N", '\x01', 3}, "zz ", "zz ", {kValueUnknownType}},
        {"an unknown type, empty", {"N", 'X', 3}, "   ", "   ", {}},
    };
    for (const Case& c : cases) {
        const ReadBack back = readFirst(storedTable(0x03, {c.field}, {c.stored}));
        ASSERT_EQ(back.texts.size(), 1u) << c.what;
        EXPECT_EQ(back.texts[0], c.text) << c.what;
        EXPECT_EQ(back.notes, c.notes) << c.what;
        // The texts where they lie are the same, noted alike.
        EXPECT_EQ(back.views, back.texts) << c.what;
        EXPECT_EQ(back.viewNotes, back.notes) << c.what;
        // The engine reads no value whose first byte is zero; every other one reads the same.
        if (c.stored[0] != '\0') {
            EXPECT_EQ(back.got[0], c.text) << c.what;
        }
    }
}

TEST(VmqTypeLetters, AMemoReferenceThatIsNoNumberNamesNoMemo) {
    ScratchFolder folder;
    TestTable table(folder.file("memo.dbf"));
    ASSERT_EQ(table.create({{"NOTE", kFieldMemo, 10}}), 0);
    newMemoFile(table.memoPath());
    for (int i = 0; i < 2; ++i) {
        table.blank();
        table.putMemo("NOTE", i == 0 ? "first" : "second");
        ASSERT_EQ(table.append(), 0);
    }
    std::string bytes = readFile(table.path());
    const std::size_t first = bytes.size() - 2 * std::size_t{11};  // the first record's field, after its mark
    ASSERT_EQ(bytes.substr(first, 10), "         1");
    for (const char* reference : {"        -2", "       abc", "   1  2   "}) {
        bytes.replace(first, 10, reference);
        writeFile(table.path(), bytes);
        ASSERT_EQ(table.open(), 0);
        NotedValues noted;
        ASSERT_EQ(table.read(1), 0);
        EXPECT_EQ(noted.take(), Kinds{kValueMemoUnreadable}) << reference;
        EXPECT_EQ(table.getMemo("NOTE"), "") << reference << ": not another record's memo";
    }
}

TEST(VmqTypeLetters, LogicalTextsAreStoredByTheirMarkOrNoted) {
    ScratchFolder folder;
    TestTable table(folder.file("l.dbf"));
    ASSERT_EQ(table.create({{"OK", kLogical, 1}}), 0);
    struct Case {
        const char* given;
        const char* stored;
        Kinds notes;
    };
    const Case cases[] = {{"yes", "Y", {}},
                          {"false", "F", {}},
                          {"1", "T", {}},
                          {"0", "F", {}},
                          {"?", "?", {}},
                          {"x", "?", {kValueNoLogical}},
                          {"2", "?", {kValueNoLogical}}};
    for (const Case& c : cases) {
        NotedValues noted;
        table.blank();
        table.put("OK", c.given);
        EXPECT_EQ(noted.take(), c.notes) << c.given;
        ASSERT_EQ(table.append(), 0);
        ASSERT_EQ(table.read(table.number()), 0);
        EXPECT_EQ(table.get("OK"), c.stored) << c.given;
    }
}

}  // namespace
