/*
 * Checks a table kept in a text file from both sides: bytes written to a file must come back as
 * the right fields and records, and values put through the table must give exactly the expected
 * bytes. Reading tests open an AsciiTable on prepared text and walk it with two cursors, records
 * outside and fields inside. Writing tests define fields, put values at the field cursor and
 * compare the file afterwards. Values that had to be altered on the way are collected as kinds by
 * a NotedValues object, and taking them empties the collection, so successive checks see just what
 * is new.
 */
#include "quillmox/ascii/ascii_table.h"

#include "quillmox/ascii/delimited_record.h"
#include "tests/quillmox/ascii/noted_values.h"
#include "tests/quillmox/quillmox_test.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

using AsciiTableTest = QuillmoxTest;
using Values = std::vector<std::string>;
using Kinds = std::vector<std::int32_t>;

// A delimiter of 0 means values are written bare, and characterFieldsOnly set to 1 leaves numeric
// values unenclosed unless their text needs it. The names line and the code page stay at their
// defaults; tests that need them set them on the returned copy.
AsciiOptions delimited(char separator = ',', char delimiter = '"', std::int16_t characterFieldsOnly = 0) {
    return {kLayoutDelimited, characterFieldsOnly, separator, delimiter};
}

AsciiOptions fixedLength() { return {kLayoutFixedLength, 0, ',', '"'}; }

// Every record's values, field by field, one text per record joined with "|".
Values recordsOf(AsciiTable& table) {
    Values records;
    // The walk moves both cursors of the caller's table, so a test that goes on to look at fields
    // has to call firstField again.
    for (bool more = table.firstRecord(); more; more = table.nextRecord()) {
        std::string record;
        for (bool field = table.firstField(); field; field = table.nextField()) {
            // A null text, a field without a value, is kept apart from an empty one, so a short
            // line read as empty values gives "x|||" and not "<null>".
            record += table.fieldText() ? table.fieldText() : "<null>";
            // The bar closes a value and does not merely separate two, so an empty last field
            // still shows: ABC, 12 and an empty value give "ABC|12||", three bars for three
            // fields.
            record += '|';
        }
        records.push_back(record);
    }
    return records;
}

// The descriptor's name is a plain char pointer because getFieldDescriptor writes through it, as
// in describe. The cast lets literals be passed here, which holds only as long as addField does
// not write to the name.
void addField(AsciiTable& table, const char* name, std::uint32_t type, std::uint16_t length) {
    FieldDescriptor descriptor{};
    descriptor.name = const_cast<char*>(name);
    descriptor.type = type;
    descriptor.length = length;
    table.addField(descriptor);
}

// Puts one value per field, in field order; a null leaves the field without a value.
bool putRecord(AsciiTable& table, std::initializer_list<const char*> values) {
    // Adding fields leaves the cursor on the last one, so it has to be brought back before values
    // are put in field order.
    table.firstField();
    bool first = true;
    for (const char* value : values) {
        // The step comes before each value but the first, so the cursor ends on the last field
        // given. With more values than fields nextField would stay on the last field, and the
        // surplus would land there.
        if (!first)
            table.nextField();
        first = false;
        if (value)
            table.putFieldText(value);
    }
    // finishWrites lets a caller compare the file's bytes while the table is still open. It is not
    // reached if writeRecord fails, and either failure makes the result false.
    return table.writeRecord() && table.finishWrites();
}

// Holds its own copies of the texts, since the buffers that getFieldDescriptor fills are locals of
// describe and end with it.
struct Descriptor {
    std::string name;
    std::int32_t number;
    std::uint32_t type;
    std::uint16_t length;
    std::string picture;
};

Descriptor describe(AsciiTable& table) {
    // One more than the longest name, for the terminating zero; the picture buffer follows the
    // same rule.
    char name[kAsciiMaxFieldNameLength + 1] = {};
    char picture[kAsciiMaxPictureLength + 1] = {};
    FieldDescriptor descriptor{};
    descriptor.name = name;
    descriptor.picture = picture;
    // A value that cannot be mistaken for the answer: the zero expected below must have been
    // stored by the call, not left over from the initialisation.
    descriptor.keyFlag = 7;
    EXPECT_TRUE(table.getFieldDescriptor(&descriptor));
    EXPECT_EQ(static_cast<int>(descriptor.keyFlag), 0);
    return {name, descriptor.number, descriptor.type, descriptor.length, picture};
}

TEST_F(AsciiTableTest, DelimitedRecordsAsWritten) {
    const std::string longValue(3000, 'L');  // no limit on what is written
    struct Case {
        AsciiOptions options;
        // The list's array lives as long as cases only because Case is initialised directly from
        // braces. With a constructor in Case taking the list, the array would be gone before the
        // loop reads it.
        std::initializer_list<const char*> values;
        std::string line;
    } cases[] = {
        {delimited(), {"ABC", "12"}, "\"ABC\",\"12\"\r\n"},
        {delimited(',', '"', 1), {"ABC", "12"}, "\"ABC\",12\r\n"},
        {delimited(), {" ABC  ", "12"}, "\"ABC\",\"12\"\r\n"},
        {delimited(), {"", ""}, "\"\",\"\"\r\n"},
        {delimited(), {"a\"b", nullptr}, "\"a\"\"b\",\"\"\r\n"},  // a field never given a value is empty
        {delimited(';', 0), {"x", nullptr}, "x;\r\n"},
        {delimited(), {longValue.c_str(), "1"}, "\"" + longValue + "\",\"1\"\r\n"},
    };
    for (const Case& c : cases) {
        // Writing appends to a file that exists, so the line of the case before would stay in
        // front and would also give the table fields of its own.
        std::filesystem::remove(path("out.txt"));
        AsciiTable table(path("out.txt").c_str(), c.options);
        EXPECT_EQ(table.recordCount(), 0u);
        EXPECT_EQ(table.fieldCount(), 0);
        addField(table, "NAME", kFieldCharacter, 10);
        addField(table, "AMOUNT", kFieldNumeric, 5);
        EXPECT_TRUE(putRecord(table, c.values));
        // Blanks on both sides are dropped in this layout, so " ABC  " is written as "ABC"; the
        // fixed-length layout keeps leading blanks.
        EXPECT_EQ(read("out.txt"), c.line);
    }
}

TEST_F(AsciiTableTest, DelimitedFileReadsBackWithMeasuredFields) {
    // The second line has an enclosed empty value and a bare one, which must read alike; the third
    // has a doubled delimiter and a separator inside enclosed values.
    write("in.txt", "\"ABC\",\"12\",\"\"\r\n\"\",,\"x\"\r\n\"say \"\"hi\"\"\",\"a,b\",\"3\"\r\n");
    AsciiTable table(path("in.txt").c_str(), delimited());
    EXPECT_EQ(table.recordCount(), 3u);
    ASSERT_EQ(table.fieldCount(), 3);
    EXPECT_EQ(recordsOf(table), (Values{"ABC|12||", "||x|", "say \"hi\"|a,b|3|"}));
    // The walk ran past the third record, and the number stays at 2.
    EXPECT_EQ(table.recordNumber(), 2u);
    // Field by field: say "hi" has 8 characters once its doubled delimiters are single, a,b has 3
    // against the 2 of 12, and x and 3 have 1 each.
    const std::uint16_t lengths[] = {8, 3, 1};  // the longest value of each field
    table.firstField();
    for (std::uint16_t length : lengths) {
        EXPECT_EQ(describe(table).length, length);
        table.nextField();
    }
    // In UTF-8 a length counts characters, also in a value read byte by byte (a doubled delimiter).
    AsciiOptions utf8 = delimited();
    utf8.codePage = kCodePageUtf8;
    // The first value is 6 characters in 7 bytes. The second is the euro sign, one delimiter and a
    // 5, so 3 characters although it takes 6 bytes between its enclosing delimiters.
    write("utf8.txt", "\"M\xC3\xBCller\",\"\xE2\x82\xAC\"\"5\"\r\nab,c\r\n");
    AsciiTable characters(path("utf8.txt").c_str(), utf8);
    characters.firstField();
    EXPECT_EQ(describe(characters).length, 6);
    characters.nextField();
    EXPECT_EQ(describe(characters).length, 3);
    EXPECT_EQ(characters.recordCount(), 2u);
}

TEST_F(AsciiTableTest, AFileOfThousandsOfColumnsHasAFieldForEach) {
    std::string names;
    std::string values;
    for (int i = 0; i < 3000; ++i) {
        names += (i > 0 ? ",C" : "C") + std::to_string(i);
        values += (i > 0 ? "," : "") + std::to_string(i);
    }
    AsciiOptions named = delimited();
    named.firstLineNames = 1;
    AsciiTable table(write("wide.csv", names + "\r\n" + values + "\r\n").c_str(), named);
    ASSERT_EQ(table.fieldCount(), 3000);
    // An opened table has its field cursor on the last field, and firstRecord below does not move
    // it, so the name and the value both belong to the last column.
    EXPECT_EQ(table.fieldName(), "C2999");
    NotedValues noted;
    ASSERT_TRUE(table.firstRecord());
    EXPECT_STREQ(table.fieldText(), "2999");
    // Had fewer fields been made than the line has values, the surplus would have been noted here.
    EXPECT_EQ(noted.take(), Kinds{});
}

TEST_F(AsciiTableTest, GeneratedNamesAndNumbersContinueAcrossTables) {
    write("a.txt", "a,b,,c\r\n");
    write("b.txt", "x,y\r\n");
    AsciiTable first(path("a.txt").c_str(), delimited(',', 0));
    // The first table uses up four numbers, one for each field including the empty third, so this
    // one begins four further on. Opening another table between the two would break the distance
    // checked below.
    AsciiTable second(path("b.txt").c_str(), delimited(',', 0));
    ASSERT_EQ(first.fieldCount(), 4);
    ASSERT_EQ(second.fieldCount(), 2);
    first.firstField();
    second.firstField();
    Descriptor a = describe(first);
    Descriptor b = describe(second);
    // Only the distance between the tables is checked, not the number itself, because any table
    // opened earlier in the same process may have used numbers too.
    int firstName = std::atoi(a.name.c_str() + std::strlen("FIELD_"));
    EXPECT_EQ(a.name.substr(0, 6), "FIELD_");
    EXPECT_EQ(b.name, "FIELD_" + std::to_string(firstName + 4));
    EXPECT_EQ(b.number, a.number + 4);
    EXPECT_EQ(a.type, kFieldCharacter);
    // The picture is the measured length followed by X for characters; the first value, a, gives
    // 1X.
    EXPECT_EQ(a.picture, "1X");
}

TEST_F(AsciiTableTest, DelimitedRecordsAsPeopleWriteThem) {
    // Some literals are split after \x1a because a hex escape takes in all hex digits that follow,
    // and the c of the next value is one. The text with a zero byte is built with its length, 7,
    // since a plain literal would end at the zero.
    struct Case {
        std::string bytes;
        std::uint32_t count;
        Values records;
    } cases[] = {
        {"a,b\r\nc,d", 2, {"a|b|", "c|d|"}},  // missing final line end
        {"a,b\rc,d\r", 2, {"a|b|", "c|d|"}},  // a lone CR ends a line
        {"a,b\nc,d\n", 2, {"a|b|", "c|d|"}},
        {"a,b\r\n\x1a"
         "c,d\r\n",
         2,
         {"a|b|", "\x1a"
                  "c|d|"}},                                             // a Ctrl-Z inside the text is a character
        {"a,b\r\n\x1a", 1, {"a|b|"}},                                   // as the file's last byte it ends it
        {"\xEF\xBB\xBF\"id\",b\r\n\"1\",2\r\n", 2, {"id|b|", "1|2|"}},  // a byte order mark is no part of a value
        {"a,\xEF\xBB\xBF\r\n", 1, {"a|\xEF\xBB\xBF|"}},                 // one in the middle is text
        {"\"one\r\ntwo\",x\r\n\"3\r\n\r\n\",y\r\n", 2, {"one\r\ntwo|x|", "3\r\n\r\n|y|"}},
        {"a,b,c\r\nx\r\np,q,r,s\r\n", 3, {"a|b|c|", "x|||", "p|q|r,s|"}},  // extra values go to the last field
        {"a,b\r\n\r\n", 1, {"a|b|"}},                                      // an empty last line is no record
        {std::string("a\0z,b\r\n", 7), 1, {"a?z|b|"}},
        {"\"open,b\r\nc,d\r\n", 2, {"open,b|", "c,d|"}},  // closed nowhere: to the end of its line
        {"\r\n", 0, {}},
    };
    // The first line settles how many fields there are. After a,b,c a line with x alone fills up
    // with empty values, and p,q,r,s puts r,s into the third. In the unclosed case the first line
    // is one value, so c,d is one value as well.
    for (const Case& c : cases) {
        AsciiTable table(write("in.txt", c.bytes).c_str(), delimited());
        EXPECT_EQ(table.recordCount(), c.count) << c.bytes;
        EXPECT_EQ(recordsOf(table), c.records) << c.bytes;
    }
}

TEST_F(AsciiTableTest, FirstLineHoldsTheFieldNames) {
    AsciiOptions named = delimited();
    named.firstLineNames = 1;
    // Empty lines before the names are passed over; a name keeps its letters, digits and
    // underscores.
    write("in.txt", "\r\n\r\nid,\"Name\",,name, Name ,\"last\tname!\",+\r\n1,a,b,c,d,e,f\r\n");
    AsciiTable table(path("in.txt").c_str(), named);
    // Neither the two empty lines nor the names line counts as a record.
    EXPECT_EQ(table.recordCount(), 1u);
    std::vector<std::string> names;
    for (bool more = table.firstField(); more; more = table.nextField())
        names.push_back(table.fieldName());
    ASSERT_EQ(names.size(), 7u);
    EXPECT_EQ(names[0], "id");
    EXPECT_EQ(names[1], "Name");
    EXPECT_EQ(names[2].substr(0, 6), "FIELD_");  // an empty name is made up
    // Names are compared with regard to case, so name stands beside Name unchanged. The later "
    // Name " loses its blanks, meets the second field's name and gets the _2.
    EXPECT_EQ(names[3], "name");
    EXPECT_EQ(names[4], "Name_2");  // names stay apart
    EXPECT_EQ(names[5], "lastname");
    // A plus sign is neither letter, digit nor underscore, so nothing is left of it and it is
    // treated like an empty name.
    EXPECT_EQ(names[6].substr(0, 6), "FIELD_");
    EXPECT_EQ(recordsOf(table), (Values{"1|a|b|c|d|e|f|"}));

    std::filesystem::remove(path("out.txt"));
    {
        // The file does not exist yet, so the names line goes out together with the first record,
        // its names enclosed as the values are.
        AsciiTable out(path("out.txt").c_str(), named);
        addField(out, "NAME", kFieldCharacter, 10);
        addField(out, "AMOUNT", kFieldNumeric, 5);
        EXPECT_TRUE(putRecord(out, {"ABC", "12"}));
    }
    EXPECT_EQ(read("out.txt"), "\"NAME\",\"AMOUNT\"\r\n\"ABC\",\"12\"\r\n");
    {
        AsciiTable again(path("out.txt").c_str(), named);
        EXPECT_EQ(again.recordCount(), 1u);
        EXPECT_EQ(recordsOf(again), (Values{"ABC|12|"}));
        EXPECT_TRUE(putRecord(again, {"DEF", "3"}));  // after the records: no second names line
        EXPECT_EQ(read("out.txt"), "\"NAME\",\"AMOUNT\"\r\n\"ABC\",\"12\"\r\n\"DEF\",\"3\"\r\n");
        // Erasing empties the file but keeps the fields, which is what lets the next record be put
        // and the names line be written again.
        EXPECT_TRUE(again.eraseAllRecords());
        EXPECT_TRUE(putRecord(again, {"GHI", "4"}));  // in place of them: the names first
    }
    EXPECT_EQ(read("out.txt"), "\"NAME\",\"AMOUNT\"\r\n\"GHI\",\"4\"\r\n");
    // Names that only the text's character set told apart stay apart in the table's.
    AsciiOptions utf8Named = named;
    utf8Named.codePage = kCodePageUtf8;
    write("utf8.txt", "\xE6\x97\xA5,\xE6\x9C\xAC\r\n1,2\r\n");
    AsciiTable lacking(path("utf8.txt").c_str(), utf8Named);
    // Choosing the character set after opening still applies to names that came from the file.
    lacking.useValueCodePage(kCodePageWindowsAnsi);
    lacking.firstField();
    // This question mark comes from the conversion and stays, although a name read from the text
    // would have lost such a sign. Both names turn into it, so the second is numbered.
    EXPECT_EQ(lacking.fieldName(), "?");
    lacking.nextField();
    EXPECT_EQ(lacking.fieldName(), "?_2");
    // Without the choice the names line is a record like any other.
    AsciiTable plain(path("out.txt").c_str(), delimited());
    EXPECT_EQ(plain.recordCount(), 2u);
}

TEST_F(AsciiTableTest, ValuesAreConvertedBetweenTheTextsCharacterSetAndTheTables) {
    AsciiOptions utf8 = delimited();
    utf8.codePage = kCodePageUtf8;
    struct Case {
        std::string bytes;
        AsciiOptions options;
        std::int32_t tableCodePage;
        Values records;
        Kinds kinds;
    } cases[] = {
        {"M\xC3\xBCller,\xE2\x82\xAC 5\r\n", utf8, kCodePageWindowsAnsi, {"M\xFCller|\x80 5|"}, {}},
        {"\xE6\x97\xA5\xE6\x9C\xAC,x\xFFy\r\n",
         utf8,
         kCodePageWindowsAnsi,
         {"??|x?y|"},
         {kValueCharacterLacking, kValueCharacterLacking}},  // missing from 1252, and no UTF-8 at all
        {"M\xC3\xBCller,a\r\n", utf8, kCodePageDos, {"M\x81ller|a|"}, {}},
        // A byte order mark says UTF-8 whatever was chosen.
        {"\xEF\xBB\xBFM\xC3\xBCller,a\r\n", delimited(), kCodePageWindowsAnsi, {"M\xFCller|a|"}, {}},
        {"M\xFCller,a\r\n", delimited(), kCodePageWindowsAnsi, {"M\xFCller|a|"}, {}},  // the same code page
    };
    for (const Case& c : cases) {
        AsciiTable table(write("in.txt", c.bytes).c_str(), c.options);
        // Has to come before the walk, as the values are handed out in this code page. The same
        // letter is FC in the Windows code page and 81 in the DOS one.
        table.useValueCodePage(c.tableCodePage);
        NotedValues noted;
        EXPECT_EQ(recordsOf(table), c.records) << c.bytes;
        EXPECT_EQ(noted.take(), c.kinds) << c.bytes;
    }

    std::filesystem::remove(path("out.txt"));
    {
        AsciiTable out(path("out.txt").c_str(), utf8);
        out.useValueCodePage(kCodePageDos);
        addField(out, "NAME", kFieldCharacter, 10);
        NotedValues noted;
        EXPECT_TRUE(putRecord(out, {"M\x81ller"}));
        EXPECT_EQ(noted.take(), Kinds{});
    }
    EXPECT_EQ(read("out.txt"), "\"M\xC3\xBCller\"\r\n");
    std::filesystem::remove(path("out.txt"));
    {
        AsciiOptions dos = delimited();
        dos.codePage = kCodePageDos;
        AsciiTable out(path("out.txt").c_str(), dos);
        addField(out, "NAME", kFieldCharacter, 10);
        NotedValues noted;
        // No code page was chosen for the values, so they are taken as Windows ones: FC becomes 81
        // in the text, and 80, the euro sign, becomes a question mark.
        EXPECT_TRUE(putRecord(out, {"\xFC \x80"}));  // the euro sign is not in 850
        EXPECT_EQ(noted.take(), Kinds{kValueCharacterLacking});
    }
    EXPECT_EQ(read("out.txt"), "\"\x81 ?\"\r\n");
}

// The text in UTF-16 of the byte order, behind its byte order mark.
std::string utf16(std::u16string_view text, bool bigEndian = false) {
    // Both marks are the one character U+FEFF, stored high byte first or low byte first. The mark
    // is always put in front; tests that want text without it cut off the first two bytes.
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // U+00FC gives the bytes FC 00 in little-endian order and 00 FC in big-endian order. The
    // result therefore holds zero bytes and must be passed on as a string with its length, not as
    // a C string.
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

TEST_F(AsciiTableTest, RecordsAddedToATextAreInItsEncoding) {
    AsciiOptions named = delimited();
    named.firstLineNames = 1;
    AsciiOptions utf16Named = named;
    utf16Named.codePage = kCodePageUtf16;
    AsciiOptions fixedUtf16 = fixedLength();
    fixedUtf16.codePage = kCodePageUtf16;
    // A byte order mark tells the encoding whatever was chosen; UTF-16 chosen holds without one.
    struct Case {
        // The text already there has bare values, while the added record is enclosed in the
        // delimited layout: adding must leave the earlier bytes as they were and not rewrite them
        // in its own style.
        std::string before;
        AsciiOptions options;
        std::string after;
    } cases[] = {
        {utf16(u"NAME\r\nM\u00FCller\r\n"), named, utf16(u"NAME\r\nM\u00FCller\r\n\"Zo\u00EB\"\r\n")},
        {utf16(u"NAME\r\nM\u00FCller\r\n", true), named, utf16(u"NAME\r\nM\u00FCller\r\n\"Zo\u00EB\"\r\n", true)},
        {"\xEF\xBB\xBFNAME\r\nM\xC3\xBCller\r\n", utf16Named,
         "\xEF\xBB\xBFNAME\r\nM\xC3\xBCller\r\n\"Zo\xC3\xAB\"\r\n"},
        {"\xEF\xBB\xBFM\xC3\xBCller\r\n", fixedLength(), "\xEF\xBB\xBFM\xC3\xBCller\r\nZo\xC3\xAB   \r\n"},
        {"", utf16Named, utf16(u"\"NAME\"\r\n\"Zo\u00EB\"\r\n")},
        {utf16(u"M\u00FCller\r\n").substr(2), fixedUtf16, utf16(u"M\u00FCller\r\nZo\u00EB   \r\n").substr(2)},
    };
    // The structure file is found by the text's own name with the ending asf. The two fixed-length
    // cases take their field from it; the delimited ones have theirs from the names line.
    write("out.asf", "NAME 6 C\r\n");
    for (const Case& c : cases) {
        write("out.txt", c.before);
        AsciiTable table(path("out.txt").c_str(), c.options);
        table.useValueCodePage(kCodePageWindowsAnsi);
        // An empty text has no names line to take the field from, so it is added by hand.
        if (c.before.empty()) {
            table.forgetFields();
            addField(table, "NAME", kFieldCharacter, 6);
        }
        table.firstField();
        EXPECT_EQ(table.fieldName(), "NAME") << c.after;
        EXPECT_EQ(recordsOf(table), c.before.empty() ? Values{} : Values{"M\xFCller|"}) << c.after;
        // The walk just made has run off the end of the records; a written record is still added
        // after the last one.
        ASSERT_TRUE(putRecord(table, {"Zo\xEB"}));
        EXPECT_EQ(read("out.txt"), c.after);
        // A fixed-length value comes back with its filling, three letters and three blanks for a
        // width of 6, while a delimited one comes back as it was put.
        EXPECT_EQ(recordsOf(table).back(),
                  "Zo\xEB" + std::string(c.options.layout == kLayoutFixedLength ? "   |" : "|"));
    }
    // Records in place of a text's are in its encoding still, behind its mark.
    const struct {
        std::string before;
        std::string after;
    } replaced[] = {
        {utf16(u"NAME\r\nold\r\n", true), utf16(u"\"NAME\"\r\n\"new\"\r\n", true)},
        {"\xEF\xBB\xBFNAME\r\nold\r\n", "\xEF\xBB\xBF\"NAME\"\r\n\"new\"\r\n"},
    };
    // The encoding is known only from the mark of the old text, so it has to outlast the erasing.
    // The new names line is enclosed, unlike the one it replaces.
    for (const auto& c : replaced) {
        AsciiTable table(write("out.txt", c.before).c_str(), named);
        ASSERT_TRUE(table.eraseAllRecords());
        ASSERT_TRUE(putRecord(table, {"new"}));
        EXPECT_EQ(read("out.txt"), c.after);
    }
}

// Values of a single-byte code page go into a UTF-8 text as they are written, in one pass with
// their delimiters and separators: the lines and notes are those of the values converted first and
// then written, in every format, those whose separator or delimiter a conversion could meet among
// them.
TEST_F(AsciiTableTest, ValuesWrittenIntoUtf8AsTheyGoAreThoseConvertedFirst) {
    // The letter b is written as \x62 because it would otherwise be read as part of the escape
    // before it. The bytes 81 and 8D have no character in Windows-1252, so they cannot be
    // converted.
    const std::vector<std::string> values = {"M\xFCller", "\x80 5",      "a\x81\x62", "Z\xFCri\"ch", "x,\xE9",
                                             "\x1A\xE9",  "two\r\n\xE9", "\"\xE9",    " \xE9  \t",   "?\x8D"};
    // A question mark is what a lacking character turns into, so as separator or delimiter it can
    // appear in a value through the conversion alone. A7 and 93 lie above 7F, where the code page
    // and UTF-8 differ.
    AsciiOptions formats[] = {
        delimited(),         delimited(',', '"', 1), delimited(';', 0),      delimited('?', '"', 1),
        delimited(',', '?'), delimited('\xA7', '"'), delimited('\t', '\x93')};
    for (AsciiOptions& options : formats) {
        options.codePage = kCodePageUtf8;
        std::vector<std::int32_t> kinds[2];
        for (int first = 0; first < 2; ++first) {
            const std::string name = first ? "first.txt" : "as_they_go.txt";
            std::filesystem::remove(path(name));
            AsciiTable table(path(name).c_str(), options);
            // Converted first: the table takes values in UTF-8 already, and writes them as they are.
            if (first)
                table.useValueCodePage(kCodePageUtf8);
            addField(table, "NAME", kFieldCharacter, 10);
            addField(table, "AMOUNT", kFieldNumeric, 5);
            CodePageConverter converter;
            converter.convertBetween(kCodePageWindowsAnsi, kCodePageUtf8);
            // Made before any value is converted, so that in the second pass it also collects what
            // the converter notes, not just what the table does.
            NotedValues noted;
            for (const std::string& value : values) {
                // The same value goes into the character field and the numeric one, so formats
                // that enclose only character fields are tried both enclosed and bare.
                std::string texts[2] = {value, value};
                std::string scratch;
                for (std::string& text : texts)
                    if (first)
                        converter.convert(text, scratch);
                EXPECT_TRUE(putRecord(table, {texts[0].c_str(), texts[1].c_str()}));
            }
            kinds[first] = noted.take();
            // Converting both values first notes things in another order than converting during
            // the write. Only which kinds occur, and how often, has to agree.
            std::sort(kinds[first].begin(), kinds[first].end());
        }
        EXPECT_EQ(read("as_they_go.txt"), read("first.txt")) << options.separator << options.delimiter;
        EXPECT_EQ(kinds[0], kinds[1]) << options.separator << options.delimiter;
        // Keeps the comparison above from passing on two empty lists.
        EXPECT_NE(std::count(kinds[0].begin(), kinds[0].end(), kValueCharacterLacking), 0);
    }
}

TEST_F(AsciiTableTest, FixedLengthUtf8CountsCharacters) {
    AsciiOptions utf8 = fixedLength();
    utf8.codePage = kCodePageUtf8;
    write("in.asf", "NAME 6 C\r\nCODE 2 N\r\n");
    // The first line is 8 characters in 9 bytes; splitting it by bytes would cut the name one
    // letter short. The second line ends inside the first field, so the code is empty.
    write("in.txt", "M\xC3\xBCller12\r\n\xC3\xBC\r\n");
    {
        AsciiTable table(path("in.txt").c_str(), utf8);
        table.useValueCodePage(kCodePageWindowsAnsi);
        EXPECT_EQ(recordsOf(table), (Values{"M\xFCller|12|", "\xFC||"}));
        table.firstField();
        // Seven characters for a width of 6: six are kept, which are 12 bytes in the file, and the
        // cut is noted. The 3 is moved to the right of its two places.
        table.putFieldText("\xFC\xFC\xFC\xFC\xFC\xFC\xFC");
        table.nextField();
        table.putFieldText("3");
        NotedValues noted;
        EXPECT_TRUE(table.writeRecord() && table.finishWrites());
        EXPECT_EQ(noted.take(), Kinds{kValueCut});
    }
    EXPECT_EQ(read("in.txt"), "M\xC3\xBCller12\r\n\xC3\xBC\r\n\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC\xC3\xBC 3\r\n");
}

TEST_F(AsciiTableTest, RecordsReadTheSameAcrossTheReadBuffersEdges) {
    // The file is read 64 KB at a time: a CR LF between records, and a doubled delimiter or a CR LF
    // inside an enclosed value, each fall across the edge between two reads.
    constexpr std::size_t kEdge = std::size_t{64} * 1024;
    // With one byte in front, the filler covers offsets 1 to 65534. The next byte, a CR or the
    // first of two delimiters, is at 65535, the last of the first read, and its partner at 65536
    // begins the second.
    const std::string filler(kEdge - 2, 'v');  // with the opening delimiter, up to the edge's last byte
    struct Case {
        std::string bytes;
        Values firstValues;  // of the first record, the filler left out
        std::uint32_t count;
    } cases[] = {
        {"v" + filler + "\r\ny,z\r\n", {"", ""}, 2},
        {"\"" + filler + "\"\"w\",x\r\n", {"\"w", "x"}, 1},
        {"\"" + filler + "\r\nw\",x\r\n", {"\r\nw", "x"}, 1},
    };
    for (const Case& c : cases) {
        AsciiTable table(write("in.txt", c.bytes).c_str(), delimited());
        EXPECT_EQ(table.recordCount(), c.count) << c.bytes.substr(kEdge - 4);
        ASSERT_TRUE(table.firstRecord());
        table.firstField();
        const std::string first = table.fieldText();
        table.nextField();
        const std::string second = table.fieldText();
        const std::size_t fillerEnd = first.find_first_not_of('v');
        // Takes the leading filler off, so that a failure shows the few bytes around the edge. A
        // value of nothing but filler leaves an empty rest.
        const std::string rest = fillerEnd == std::string::npos ? "" : first.substr(fillerEnd);
        if (c.count == 1) {
            EXPECT_EQ(rest, c.firstValues[0]);
            EXPECT_EQ(second, c.firstValues[1]);
        } else if (c.bytes[0] == 'v') {
            // The v in front and the filler make 65535 characters; one more would mean that the CR
            // had been taken into the value.
            EXPECT_EQ(first.size(), kEdge - 1);
            ASSERT_TRUE(table.nextRecord());
            table.firstField();
            EXPECT_STREQ(table.fieldText(), "y,z") << "the one field takes the record's values";
        }
    }
}

TEST_F(AsciiTableTest, ReadingNotesWhatItChanged) {
    // The length, 18, is given because the text holds a zero byte, at which a plain literal would
    // end.
    write("in.txt", std::string("a,b\r\nc,d,e\r\nf\0,g\r\n", 18));
    AsciiTable table(path("in.txt").c_str(), delimited());
    NotedValues noted;
    EXPECT_TRUE(table.firstRecord());
    EXPECT_EQ(noted.take(), Kinds{});
    // Counting the records and measuring the fields, asked in the middle of a walk, note nothing
    // and leave the walk where it stood.
    EXPECT_EQ(table.recordCount(), 3u);
    table.firstField();
    // The longest first value is in the third record, f and the zero byte, so measuring has read
    // to the end of the file while the walk is still on the first record.
    EXPECT_EQ(describe(table).length, 2);
    EXPECT_EQ(noted.take(), Kinds{});
    EXPECT_TRUE(table.nextRecord());
    // The notes come from moving to the record; no value has to be asked for. Here d and e share
    // the second field.
    EXPECT_EQ(noted.take(), Kinds{kValueExtraValues});
    EXPECT_TRUE(table.nextRecord());
    EXPECT_EQ(noted.take(), Kinds{kValueCharacterLacking});
}

TEST_F(AsciiTableTest, LongLinesAreOneRecordAndManyLinesAreCounted) {
    std::string bytes = std::string(10000, 'x') + "," + std::string(5000, 'y') + "\r\n";
    for (int i = 0; i < 70000; ++i)
        bytes += "a,b\r\n";
    AsciiTable table(write("in.txt", bytes).c_str(), delimited());
    // More records than a 16-bit count could hold.
    EXPECT_EQ(table.recordCount(), 70001u);
    ASSERT_TRUE(table.firstRecord());
    table.firstField();
    EXPECT_EQ(std::strlen(table.fieldText()), 10000u);
    ASSERT_TRUE(table.nextRecord());
    // Moving to the next record leaves the field cursor in place, so this is the first field again
    // without another firstField.
    EXPECT_STREQ(table.fieldText(), "a");
    // The length is measured over the whole file, not over the current record, whose value here is
    // one character.
    EXPECT_EQ(describe(table).length, 10000);
}

TEST_F(AsciiTableTest, FixedLengthFieldsFromTheStructureFile) {
    // Date and logical columns are read and written as character ones; only numeric ones are numbers.
    write("in.asf", "NAME 4 C\r\nCODE 3 num\r\nKIND 2 Date\r\nNOTE 5 CHARACTER\r\n");
    // By widths 4, 3, 2 and 5 the first line splits into "Ann ", " 12", "ab" and a single blank.
    // Blanks are kept, and a line that ends early is not filled up: Bo stays two characters and
    // its other fields are empty.
    write("in.txt", "Ann  12ab \r\nBo\r\nCarl123xyLongerline\r\n");
    AsciiTable table(path("in.txt").c_str(), fixedLength());
    EXPECT_EQ(table.recordCount(), 3u);
    ASSERT_EQ(table.fieldCount(), 4);
    EXPECT_EQ(recordsOf(table), (Values{"Ann | 12|ab| |", "Bo||||", "Carl|123|xy|Longe|"}));
    EXPECT_FALSE(table.nextRecord());
    EXPECT_TRUE(table.firstRecord());  // after the end, the first record reads again
    table.firstField();
    EXPECT_STREQ(table.fieldText(), "Ann ");
    const std::uint32_t types[] = {kFieldCharacter, kFieldNumeric, kFieldCharacter, kFieldCharacter};
    const char* pictures[] = {"4X", "3#", "2X", "5X"};
    table.firstField();
    // describe leaves the field cursor alone, so it can be asked twice for one field before the
    // loop moves on.
    for (int i = 0; i < 4; ++i, table.nextField()) {
        EXPECT_EQ(describe(table).type, types[i]) << i;
        EXPECT_EQ(describe(table).picture, pictures[i]) << i;
    }
}

TEST_F(AsciiTableTest, FixedLengthTextPastTheFieldsIsToldUnlessItIsBlanks) {
    write("in.asf", "NAME 3 C\r\n");
    write("in.txt", "Ann\r\nBob   \r\nCarlos\r\n");
    AsciiTable table(path("in.txt").c_str(), fixedLength());
    NotedValues noted;
    EXPECT_EQ(recordsOf(table), (Values{"Ann|", "Bob|", "Car|"}));
    // Only Carlos counts: its last three letters lie past the width of 3. The three blanks after
    // Bob are passed over without a note.
    EXPECT_EQ(noted.take(), Kinds{kValueLineBeyondFields});
}

TEST_F(AsciiTableTest, FixedLengthRecordsFilledAndCut) {
    write("out.asf", "NAME 5 CHAR\r\nAMOUNT 4 NUM\r\nEMPTY 3 CHAR\r\n");
    AsciiTable table(path("out.txt").c_str(), fixedLength());
    EXPECT_TRUE(putRecord(table, {"ab", "12", nullptr}));
    EXPECT_TRUE(putRecord(table, {" x  ", "123456", "abc"}));
    // Character values are filled on the right and numeric ones on the left, and both keep their
    // beginning when cut: 123456 in four places becomes 1234. An empty value gives blanks for its
    // whole width.
    EXPECT_TRUE(putRecord(table, {"toolongname", "", ""}));
    EXPECT_EQ(read("out.txt"), "ab     12   \r\n x   1234abc\r\ntoolo       \r\n");
    AsciiTable back(path("out.txt").c_str(), fixedLength());
    EXPECT_EQ(recordsOf(back), (Values{"ab   |  12|   |", " x   |1234|abc|", "toolo|    |   |"}));
}

TEST_F(AsciiTableTest, FixedLengthWithoutStructureFileIsOneField) {
    write("in.txt", "first line\r\nsecond\r\n");
    {
        AsciiTable table(path("in.txt").c_str(), fixedLength());
        ASSERT_EQ(table.fieldCount(), 1);
        Descriptor field = describe(table);
        EXPECT_EQ(field.name, "FIELD1");
        // The length of the first line, "first line". Later records are written to this width, so
        // third gets five blanks.
        EXPECT_EQ(field.length, 10);
        EXPECT_EQ(recordsOf(table), (Values{"first line|", "second|"}));
        // Reading the first line for the field's length leaves later lines alone when writing.
        table.firstField();
        table.putFieldText("third");
        // There is no finishWrites here, so the file is compared only after the block has ended
        // and the table with it.
        EXPECT_TRUE(table.writeRecord());
    }
    EXPECT_EQ(read("in.txt"), "first line\r\nsecond\r\nthird     \r\n");
    AsciiTable empty(write("empty.txt", "").c_str(), fixedLength());
    EXPECT_EQ(describe(empty).length, 0);
}

TEST_F(AsciiTableTest, AppendsAfterExistingRecordsAndErases) {
    // The last line has no line end. It counts as a record, and the first record added must supply
    // the line end, or the two would run together.
    write("out.txt", "\"old\"\r\n\"older\"");
    {
        AsciiTable table(path("out.txt").c_str(), delimited());
        EXPECT_EQ(table.recordCount(), 2u);
        EXPECT_TRUE(putRecord(table, {"new"}));
    }
    EXPECT_EQ(read("out.txt"), "\"old\"\r\n\"older\"\r\n\"new\"\r\n");
    AsciiTable table(path("out.txt").c_str(), delimited());
    // The field was found from the old lines and outlasts them, so values can be put straight
    // away.
    EXPECT_TRUE(table.eraseAllRecords());
    EXPECT_TRUE(putRecord(table, {"a"}));
    EXPECT_TRUE(putRecord(table, {"b"}));
    EXPECT_EQ(read("out.txt"), "\"a\"\r\n\"b\"\r\n");
    EXPECT_EQ(recordsOf(table), (Values{"a|", "b|"}));
}

TEST_F(AsciiTableTest, FieldCursor) {
    AsciiTable table(path("out.txt").c_str(), delimited());
    // Without fields the cursor has nowhere to stand, and each of these calls has to answer with
    // false, an empty name or null.
    EXPECT_FALSE(table.firstField());
    EXPECT_EQ(table.fieldName(), "");
    EXPECT_EQ(table.fieldText(), nullptr);
    EXPECT_FALSE(table.putFieldText("x"));
    EXPECT_FALSE(table.writeRecord());
    EXPECT_FALSE(table.firstRecord());
    FieldDescriptor none{};
    EXPECT_FALSE(table.getFieldDescriptor(&none));
    addField(table, "A", kFieldCharacter, 1);
    addField(table, "C", kFieldDate, 8);
    table.firstField();
    addField(table, "B", kFieldMemo, 10);  // after the cursor
    EXPECT_EQ(table.fieldCount(), 3);
    // B went in between A and C, and adding it moved the cursor to the last field. nextField then
    // returns false and stays there.
    EXPECT_EQ(table.fieldName(), "C");
    EXPECT_FALSE(table.nextField());
    EXPECT_EQ(table.fieldName(), "C");
    EXPECT_TRUE(table.selectField("B"));
    // B was added as a memo field but is described as numeric.
    EXPECT_EQ(describe(table).type, kFieldNumeric);
    EXPECT_FALSE(table.selectField("b"));
    // A name that is not found, here because of its case, does not leave the cursor on B but puts
    // it on the first field.
    EXPECT_EQ(table.fieldName(), "A");
    EXPECT_EQ(table.fieldText(), nullptr);
    char buffer[4] = "zz";
    // A has no value yet, which is reported as false, unlike a value that is merely too long.
    EXPECT_FALSE(table.getFieldText(buffer, sizeof buffer));
    table.putFieldText("abcdef");
    EXPECT_FALSE(table.getFieldText(nullptr, 10));
    EXPECT_TRUE(table.getFieldText(buffer, sizeof buffer));
    // Four bytes hold three characters and the terminating zero; cutting the value still counts as
    // success.
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(table.maxFieldNameLength(), 254);
    EXPECT_EQ(table.maxPictureLength(), 254);
}

TEST_F(AsciiTableTest, WritesWhatTheFormatCannotHoldAsItAllows) {
    struct Case {
        AsciiOptions options;
        const char* name;
        const char* amount;
        std::string line;
        Kinds kinds;
    } cases[] = {
        {delimited(), "two\r\nlines", "1", "\"two\r\nlines\",\"1\"\r\n", {}},
        {delimited(',', '"', 1), "a", "1,5", "\"a\",\"1,5\"\r\n", {}},  // enclosed where it must be
        {delimited(',', 0), "two\r\nlines", "1,5", "two lines,1 5\r\n", {kValueLineBreakBlank, kValueUnwritable}},
        {fixedLength(), "ab\ncd", "12", "ab cd  12\r\n", {kValueLineBreakBlank}},
        {fixedLength(), "abcdefg", "1", "abcde   1\r\n", {kValueCut}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(path("out.txt"));
        write("out.asf", "NAME 5 CHAR\r\nAMOUNT 4 NUM\r\n");
        AsciiTable table(path("out.txt").c_str(), c.options);
        if (c.options.layout == kLayoutDelimited) {
            addField(table, "NAME", kFieldCharacter, 10);
            addField(table, "AMOUNT", kFieldNumeric, 5);
        }
        NotedValues noted;
        EXPECT_TRUE(putRecord(table, {c.name, c.amount}));
        // The kinds are compared in order: the line break in the first field is noted before the
        // separator in the second. A CR LF becomes one blank, not two.
        EXPECT_EQ(noted.take(), c.kinds) << c.name;
        EXPECT_EQ(read("out.txt"), c.line);
    }
}

TEST_F(AsciiTableTest, FileThatCannotBeOpenedIsAnEmptyTable) {
    // The answer has to be ready before the table is made, because the constructor already shows
    // the message.
    script("answer OK\n");
    AsciiTable table(path("nowhere/in.txt").c_str(), delimited());
    EXPECT_EQ(takeTranscript(), cannotOpenLine(path("nowhere/in.txt")));
    EXPECT_EQ(table.recordCount(), 0u);
    EXPECT_EQ(table.fieldCount(), 0);
    addField(table, "A", kFieldCharacter, 1);
    // Fields can still be added in memory, but there is no file to write to. The failure is told
    // by the result alone, with no second message.
    EXPECT_FALSE(table.writeRecord());
    EXPECT_EQ(takeTranscript(), "");
}

TEST_F(AsciiTableTest, UnreadableStructureFileGivesNoFields) {
    // A directory of that name is there but cannot be read as a file. That differs from having no
    // structure file, where the whole line becomes one field without a message.
    std::filesystem::create_directory(path("in.asf"));
    write("in.txt", "abc\r\n");
    script("answer OK\n");
    AsciiTable table(path("in.txt").c_str(), fixedLength());
    EXPECT_EQ(takeTranscript(), cannotOpenLine(path("in.asf")));
    EXPECT_EQ(table.fieldCount(), 0);
    // The text does hold a line, but without fields there is no record to give.
    EXPECT_FALSE(table.firstRecord());
}

}  // namespace
