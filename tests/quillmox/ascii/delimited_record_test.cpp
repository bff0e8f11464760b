#include "quillmox/ascii/delimited_record.h"

#include "contract/driver_contract.h"
#include "platform/text/ascii_text.h"
#include "tests/quillmox/ascii/noted_values.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

constexpr DelimitedFormat kCommaQuote{',', '"'};
constexpr DelimitedFormat kCommaNone{',', 0};

using namespace std::string_literals;
using Values = std::vector<std::string>;
using Kinds = std::vector<std::int32_t>;

// Every record of the text, for fieldCount fields, values joined with "|".
Values recordsOf(std::string_view text, std::size_t fieldCount, const DelimitedFormat& format = kCommaQuote) {
    TextSource source(text);
    Values records;
    Values values(fieldCount);
    while (readDelimitedRecord(source, format, values)) {
        std::string record;
        for (const std::string& value : values)
            record += value + "|";
        records.push_back(record);
    }
    return records;
}

TEST(DelimitedRecord, SplitsALineIntoItsFields) {
    struct Case {
        std::string line;
        std::size_t fields;
        DelimitedFormat format;
        Values values;
    } cases[] = {
        {"\"ABC\",\"12\"", 2, kCommaQuote, {"ABC", "12"}},
        {"\"ABC\",12", 2, kCommaQuote, {"ABC", "12"}},
        {"\"\",,\"\"", 3, kCommaQuote, {"", "", ""}},
        {"\"a\"\"b\",\"c\"\"\"", 2, kCommaQuote, {"a\"b", "c\""}},  // doubled delimiters read as one
        {"\"a,b\",c", 2, kCommaQuote, {"a,b", "c"}},
        {"\"a\" junk,b", 2, kCommaQuote, {"a junk", "b"}},  // what follows the closing delimiter stays
        {"x", 3, kCommaQuote, {"x", "", ""}},               // a short line gives empty values
        {"a,b,c,d", 2, kCommaNone, {"a", "b,c,d"}},         // values past the fields go to the last one
        {"a,\"b\"\"\",c", 2, kCommaQuote, {"a", "b\",c"}},
        {"a,\"b", 2, kCommaQuote, {"a", "b"}},  // unclosed at the end of the text
        {"a,\"", 2, kCommaQuote, {"a", ""}},
        {"", 1, kCommaQuote, {""}},
        {"a;b", 2, {';', '\''}, {"a", "b"}},
        {"\"x,y\",z", 2, kCommaNone, {"\"x", "y\",z"}},           // without a delimiter, quotes are text
        {std::string("a\0b,c", 5), 2, kCommaNone, {"a?b", "c"}},  // no value holds a zero byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitDelimited(c.line, c.fields, c.format), c.values) << c.line;
}

TEST(DelimitedRecord, RecordsEndAtLineEndsOutsideEnclosedValues) {
    struct Case {
        std::string text;
        Values records;
    } cases[] = {
        {"a,b\r\nc,d\r\n", {"a|b|", "c|d|"}},
        {"a,b\nc,d", {"a|b|", "c|d|"}},
        {"a,b\rc,d\r", {"a|b|", "c|d|"}},                            // a lone CR ends a line
        {"\"one\r\ntwo\",x\r\ny,z\r\n", {"one\r\ntwo|x|", "y|z|"}},  // a value over two lines, kept as written
        {"\"a\nb\rc\",\"\"\"\r\n\"\"\"\r\n", {"a\nb\rc|\"\r\n\"|"}},
        {"a,b\r\n\r\n", {"a|b|"}},                       // an empty last line is no record
        {"a,b\r\n\r\nc,d\r\n", {"a|b|", "||", "c|d|"}},  // an empty line inside is one
        {"\r\n", {}},
        {"\"open,b\r\nc,d\r\n", {"open,b||", "c|d|"}},  // a value closed nowhere ends at its line
        {"\"a\r\nb\r\nc\"\r\n", {"a\r\nb\r\nc||"}},     // one closed on a later line runs there
    };
    for (const Case& c : cases)
        EXPECT_EQ(recordsOf(c.text, 2), c.records) << c.text;
}

TEST(DelimitedRecord, NotesWhatReadingChanged) {
    struct Case {
        std::string text;
        Kinds kinds;
    } cases[] = {
        {"a,b\r\n", {}},
        {"a,b,c\r\nd,e,f,g\r\n", {kValueExtraValues, kValueExtraValues}},  // once per record
        {"a,b,,\"\"\r\n", {}},                                             // empty values past the fields lose nothing
        {std::string("a\0\0,b\r\n", 7), {kValueCharacterLacking}},
        {std::string("\"a\0\"\"\",\"\0\"\r\n", 12), {kValueCharacterLacking, kValueCharacterLacking}},
        {std::string("a,b,c\0\r\n", 8), {kValueCharacterLacking, kValueExtraValues}},  // one past them goes to the last
        {"\"a\"b,c\r\n", {kValueAfterDelimiter}},
        {std::string(kMaxValueLength, 'v') + std::string("\0,b", 3), {kValueCutAtLimit}},
        {"\"a,b\r\n", {kValueUnclosed}},
        {"\"" + std::string(kMaxValueLength + 5, 'v') + "\"," + std::string(kMaxValueLength + 1, 'w'),
         {kValueCutAtLimit, kValueCutAtLimit}},
    };
    for (const Case& c : cases) {
        NotedValues noted;
        Values records = recordsOf(c.text, 2);
        EXPECT_EQ(noted.take(), c.kinds) << c.text.substr(0, 20);
        for (const std::string& record : records)
            EXPECT_LE(record.size(), 2 * kMaxValueLength + 2);
    }
}

TEST(DelimitedRecord, ZeroBytesAreReadAsTheLackingCharacter) {
    EXPECT_EQ(recordsOf(std::string("a\0\0b,\"\0\"\"\0\"\r\n\0,\0\r\n", 17), 2), (Values{"a??b|?\"?|", "?|?|"}));
    EXPECT_EQ(recordsOf(std::string("a\0b\0c\r\n", 7), 2, {'\0', '"'}), (Values{"a|b?c|"}));
}

TEST(DelimitedRecord, ARecordReadsTheSameWhetherItsLineEndIsAtHandOrNot) {
    // With its line end the record lies whole in the bytes at hand and is read in one pass where
    // it can be; running to the end of the text, it is read byte by byte.
    const std::string records[] = {
        "a,b",
        "\"a\",\"b\"",
        "\"a,b\",c",
        "\"a\"\"b\",c",
        "\"a\" junk,b",
        ",",
        "a,b,c,d",
        "a,b,,\"\"",
        "\"a\0\",b\0\0"s,  // the record ends in two NULs
        "\"a\r\nb\",c",
        "x",
    };
    for (const std::string& record : records) {
        for (const DelimitedFormat& format : {kCommaQuote, kCommaNone}) {
            NotedValues noted;
            const Values whole = recordsOf(record + "\r\n", 3, format);
            const Kinds wholeKinds = noted.take();
            EXPECT_EQ(recordsOf(record, 3, format), whole) << record;
            EXPECT_EQ(noted.take(), wholeKinds) << record;
        }
    }
}

TEST(DelimitedRecord, ADelimiterThatIsTheSeparatorTooIsDoubledAfterAValueAsInsideOne) {
    // Enclosed, two doubled commas, closed: one value ",,", whether the line end is at hand or not.
    constexpr DelimitedFormat kCommaBoth{',', ','};
    EXPECT_EQ(recordsOf(",,,,,,\r\n", 2, kCommaBoth), Values{",,||"});
    EXPECT_EQ(recordsOf(",,,,,,", 2, kCommaBoth), Values{",,||"});
}

TEST(DelimitedRecord, ReadsIntoTheStringsGivenAndLeavesThemWhenNoRecordIsLeft) {
    for (const std::string text : {"\"a\",b\r\n", "\"a\",b\r\n\r\n"}) {  // an empty last line is no record
        TextSource source(text);
        std::string first = "old", second = "old";
        std::vector<std::string*> values{&first, &second};
        ASSERT_TRUE(readDelimitedRecord(source, kCommaQuote, values));
        EXPECT_EQ(first, "a");
        EXPECT_EQ(second, "b");
        EXPECT_FALSE(readDelimitedRecord(source, kCommaQuote, values));
        EXPECT_EQ(first, "a");
        EXPECT_EQ(second, "b");
    }
}

TEST(DelimitedRecord, CountsTheValuesOfTheFirstRecord) {
    struct Case {
        std::string text;
        DelimitedFormat format;
        std::size_t count;
    } cases[] = {
        {"a,b,,c", kCommaNone, 4},
        {"a,b,,c", kCommaQuote, 4},
        {"", kCommaQuote, 1},
        {"\"a,b\",\"c\"", kCommaQuote, 2},
        {"\"a,b\",\"c\"", kCommaNone, 3},
        {"\"a\"\",b\",c", kCommaQuote, 2},
        {"\"unclosed,a,b", kCommaQuote, 1},
        {",", kCommaQuote, 2},
        {"\"a\r\nb,c\",d\r\ne,f,g", kCommaQuote, 2},
        {std::string(3 * kMaxFieldCount, ','), kCommaNone, kMaxFieldCount},
    };
    for (const Case& c : cases)
        EXPECT_EQ(countDelimitedValues(c.text, c.format), c.count) << c.text.substr(0, 20);
}

TEST(DelimitedRecord, MeasuringGivesTheSizesOfTheValuesRead) {
    const std::string texts[] = {
        "a,bc,def\r\n\"x,y\",\"q\"\"q\",\r\n\r\nlast",
        "one\r\ntwo,three,four,five\n,\n\"unclosed,\r\n",
        std::string("z\0ro,\"in\0side\"\r\n\0", 17) + "\"a\"b,c\r\n",
        std::string(kMaxValueLength + 3, 'l') + ",\"" + std::string(kMaxValueLength, 'e') + "\"\"\"\r\nend",
    };
    for (const std::string& text : texts) {
        for (const DelimitedFormat& format : {kCommaQuote, kCommaNone}) {
            TextSource read(text);
            TextSource measured(text);
            Values values(3);
            std::vector<std::size_t> sizes(3);
            for (int record = 0;; ++record) {
                const bool more = readDelimitedRecord(read, format, values);
                ASSERT_EQ(measureDelimitedRecord(measured, format, sizes), more) << record << text.substr(0, 40);
                if (!more)
                    break;
                for (std::size_t i = 0; i < values.size(); ++i)
                    EXPECT_EQ(sizes[i], values[i].size()) << record << "," << i << text.substr(0, 40);
            }
        }
    }
}

TEST(DelimitedRecord, WritesValuesSoThatTheyReadBack) {
    struct Case {
        std::string value;
        bool enclosed;
        DelimitedFormat format;
        std::string written;
        Kinds kinds;
    } cases[] = {
        {"ABC", true, kCommaQuote, "\"ABC\"", {}},
        {" ABC  ", true, kCommaQuote, "\"ABC\"", {}},
        {"12", false, kCommaQuote, "12", {}},
        {"", true, kCommaQuote, "\"\"", {}},
        {"a\"b", true, kCommaQuote, "\"a\"\"b\"", {}},
        {"\t x\r\n", false, kCommaQuote, "x", {}},
        // Blanks of a value padded to its field's width, in runs longer than a word and mixed.
        {"       7", false, kCommaQuote, "7", {}},
        {"Customer 1" + std::string(20, ' '), true, kCommaQuote, "\"Customer 1\"", {}},
        {std::string(9, ' ') + "\t" + std::string(8, ' ') + "x y\t" + std::string(16, ' ') + "\n ",
         true,
         kCommaQuote,
         "\"x y\"",
         {}},
        {std::string(17, ' '), true, kCommaQuote, "\"\"", {}},
        {std::string(16, ' ') + "\t", false, kCommaQuote, "", {}},
        {"one\r\ntwo", true, kCommaQuote, "\"one\r\ntwo\"", {}},  // line ends stay inside the delimiters
        // A value that would not read back unenclosed is enclosed when there is a delimiter.
        {"1,5", false, kCommaQuote, "\"1,5\"", {}},
        {"\"q", false, kCommaQuote, "\"\"\"q\"", {}},
        {"a\nb", false, kCommaQuote, "\"a\nb\"", {}},
        {"q\"", false, kCommaQuote, "q\"", {}},
        // Without one, it is written as the format allows.
        {"one\r\ntwo\nthree", false, kCommaNone, "one two three", {kValueLineBreakBlank}},
        {"a,b", false, kCommaNone, "a b", {kValueUnwritable}},
        {std::string("a\x1a") + "b", true, kCommaQuote, "\"a b\"", {kValueUnwritable}},
        // What must change is found wherever it falls in a long value, eight bytes at a time.
        {"abcdefgh\"ijklmnopq", true, kCommaQuote, "\"abcdefgh\"\"ijklmnopq\"", {}},
        {"0123456789abcdef\x1a", true, kCommaQuote, "\"0123456789abcdef \"", {kValueUnwritable}},
        {"abcdefghijklmno,p", false, kCommaNone, "abcdefghijklmno p", {kValueUnwritable}},
        {"abcdefghijklmnopqrstuvw\n", false, kCommaQuote, "abcdefghijklmnopqrstuvw", {}},
        {"abcdefghijklmnopqrstuvw\nx", false, kCommaQuote, "\"abcdefghijklmnopqrstuvw\nx\"", {}},
    };
    for (const Case& c : cases) {
        NotedValues noted;
        std::string line;
        appendDelimitedValue(line, c.value, c.enclosed, c.format);
        EXPECT_EQ(line, c.written) << c.value;
        EXPECT_EQ(noted.take(), c.kinds) << c.value;
    }
}

// A byte that must change is found at every place of values shorter and a little longer than the
// eight bytes looked at together: a delimiter doubled, a separator without delimiters a blank.
TEST(DelimitedRecord, WhatMustChangeIsFoundAtEveryPlaceOfShortValues) {
    const std::string letters = "abcdefghijk";
    for (std::size_t size = 1; size <= letters.size(); ++size) {
        for (std::size_t at = 0; at < size; ++at) {
            const std::string before = letters.substr(0, at);
            const std::string after = letters.substr(at + 1, size - at - 1);
            const auto around = [&](std::string_view open, std::string_view middle, std::string_view close) {
                return std::string(open).append(before).append(middle).append(after).append(close);
            };
            NotedValues noted;
            std::string line;
            appendDelimitedValue(line, around("", "\"", ""), true, kCommaQuote);
            EXPECT_EQ(line, around("\"", "\"\"", "\"")) << size << " " << at;
            line.clear();
            appendDelimitedValue(line, around("", ",", ""), false, kCommaNone);
            EXPECT_EQ(line, around("", " ", "")) << size << " " << at;
            line.clear();
            appendDelimitedValue(line, letters.substr(0, size), true, kCommaQuote);
            EXPECT_EQ(line, "\"" + letters.substr(0, size) + "\"");
            EXPECT_EQ(noted.take(), Kinds{kValueUnwritable}) << size << " " << at;
        }
    }
}

TEST(DelimitedRecord, ValuesWrittenWithoutANoteReadBack) {
    const Values samples = {"plain",
                            "a,b",
                            "\"q",
                            "q\"",
                            "a\"\"b",
                            "\"",
                            "",
                            "  x  ",
                            "a\nb",
                            "a\r\nb\r",
                            std::string("a\x1a") + "b",
                            ",",
                            "a;b",
                            std::string(5000, 'l')};
    const DelimitedFormat formats[] = {kCommaQuote, kCommaNone, {';', '\''}, {'\t', '"'}};
    for (const DelimitedFormat& format : formats) {
        for (bool enclosed : {true, false}) {
            for (const std::string& first : samples) {
                for (const std::string& second : samples) {
                    NotedValues noted;
                    std::string text;
                    appendDelimitedValue(text, first, enclosed, format);
                    text += format.separator;
                    appendDelimitedValue(text, second, enclosed, format);
                    text += "\r\n";
                    if (!noted.take().empty())
                        continue;
                    EXPECT_EQ(recordsOf(text + text, 2, format),
                              Values(2, std::string(trimBlanks(first)) + "|" + std::string(trimBlanks(second)) + "|"))
                        << text;
                }
            }
        }
    }
}

}  // namespace
