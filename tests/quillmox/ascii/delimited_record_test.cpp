#include "quillmox/ascii/delimited_record.h"

#include <gtest/gtest.h>

namespace {

constexpr DelimitedFormat kCommaQuote{',', '"'};
constexpr DelimitedFormat kCommaNone{',', 0};

using Values = std::vector<std::string>;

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
        {"\"a\" junk,b", 2, kCommaQuote, {"a", "b"}},  // after the closing delimiter up to the separator
        {"\"unclosed,b", 2, kCommaQuote, {"unclosed,b", ""}},  // runs to the line's end, never further
        {"x", 3, kCommaQuote, {"x", "", ""}},  // a short line gives empty values
        {"a,b,c,d", 2, kCommaNone, {"a", "b,c,d"}},  // the last field takes the rest of the line
        {"a,\"b", 2, kCommaQuote, {"a", "b"}},
        {"a,\"", 2, kCommaQuote, {"a", ""}},
        {"", 1, kCommaQuote, {""}},
        {"a;b", 2, {';', '\''}, {"a", "b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitDelimited(c.line, c.fields, c.format), c.values) << c.line;
}

TEST(DelimitedRecord, CountsValuesOutsideEnclosedOnes) {
    struct Case {
        std::string line;
        DelimitedFormat format;
        std::size_t count;
    } cases[] = {
        {"a,b,,c", kCommaNone, 4}, {"a,b,,c", kCommaQuote, 4}, {"", kCommaQuote, 1},
        {"\"a,b\",\"c\"", kCommaQuote, 2}, {"\"a,b\",\"c\"", kCommaNone, 3}, {"\"a\"\",b\",c", kCommaQuote, 2},
        {"\"unclosed,a,b", kCommaQuote, 1}, {",", kCommaQuote, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(countDelimitedValues(c.line, c.format), c.count) << c.line;
}

TEST(DelimitedRecord, LongValuesAreCutNotSplit) {
    std::string longValue(5000, 'v');
    Values values = splitDelimited(longValue + "," + longValue + ",z", 3, kCommaNone);
    EXPECT_EQ(values, (Values{std::string(kMaxValueLength, 'v'), std::string(kMaxValueLength, 'v'), "z"}));
    values = splitDelimited("\"" + longValue + "\",z", 2, kCommaQuote);
    EXPECT_EQ(values, (Values{std::string(kMaxValueLength, 'v'), "z"}));
    EXPECT_EQ(splitDelimited("a," + longValue, 2, kCommaQuote)[1].size(), kMaxValueLength);
}

TEST(DelimitedRecord, WritesTrimmedValuesWithDoubledDelimiters) {
    struct Case {
        std::string value;
        bool enclosed;
        std::string written;
    } cases[] = {
        {"ABC", true, "\"ABC\""}, {" ABC  ", true, "\"ABC\""}, {"12", false, "12"}, {"", true, "\"\""},
        {"a\"b", true, "\"a\"\"b\""}, {"\t x\r\n", false, "x"},
    };
    for (const Case& c : cases) {
        std::string line;
        appendDelimitedValue(line, c.value, c.enclosed, kCommaQuote);
        EXPECT_EQ(line, c.written) << c.value;
    }
}

TEST(DelimitedRecord, WrittenValuesReadBackWhenTheCheckSaysSo) {
    const Values samples = {"plain", "a,b", "\"q", "q\"", "a\"\"b", "\"", "", "  x  ", "a\nb", "a\rb",
                            "a\x1a" "b", ",", std::string(kMaxValueLength + 1, 'l')};
    const DelimitedFormat formats[] = {kCommaQuote, kCommaNone, {';', '\''}, {'"', '"'}};
    for (const DelimitedFormat& format : formats) {
        for (bool enclosed : {true, false}) {
            if (enclosed && format.delimiter == 0) continue;
            for (const std::string& first : samples) {
                for (const std::string& second : samples) {
                    std::string line;
                    appendDelimitedValue(line, first, enclosed, format);
                    line += format.separator;
                    appendDelimitedValue(line, second, enclosed, format);
                    bool expected = delimitedValueRoundTrips(first, enclosed, format) &&
                                    delimitedValueRoundTrips(second, enclosed, format);
                    if (!expected) continue;
                    EXPECT_EQ(countDelimitedValues(line, format), 2u) << line;
                    EXPECT_EQ(splitDelimited(line, 2, format),
                              (Values{std::string(trimBlanks(first)), std::string(trimBlanks(second))}))
                        << line;
                }
            }
        }
    }
}

TEST(DelimitedRecord, CheckRefusesWhatCannotReadBack) {
    struct Case {
        std::string value;
        bool enclosed;
        DelimitedFormat format;
        bool roundTrips;
    } cases[] = {
        {"a,b", true, kCommaQuote, true},     {"a,b", false, kCommaQuote, false}, {"a,b", false, kCommaNone, false},
        {"\"a", false, kCommaQuote, false},   {"\"a", false, kCommaNone, true},   {"a\"", false, kCommaQuote, true},
        {"a\nb", true, kCommaQuote, false},   {"a\rb", false, kCommaNone, false}, {"x\n", true, kCommaQuote, true},
        {"a", true, {'"', '"'}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(delimitedValueRoundTrips(c.value, c.enclosed, c.format), c.roundTrips) << c.value;
}

}  // namespace
