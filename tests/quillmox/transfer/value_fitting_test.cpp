// Fitting one value to its output field, and the clock and constant values.
#include "quillmox/transfer/value_fitting.h"

#include "quillmox/transfer/decimal_comma.h"
#include "quillmox/transfer/run_report.h"

#include "tests/quillmox/ascii/noted_values.h"
#include "tests/quillmox/transfer/transfer_fixture.h"

#include <ctime>

namespace {

FieldLink linkInto(std::uint32_t type, std::uint16_t length, LinkKind kind = LinkKind::InputField,
                   std::uint16_t sourceLength = 10) {
    FieldLink link;
    link.kind = kind;
    link.target.type = type;
    link.target.length = length;
    link.target.decimals = (type & kFieldNumeric) != 0 ? vmq::decimalsOf(type) : 0;
    link.source.length = sourceLength;
    return link;
}

std::string fitted(const FieldLink& link, const std::string& value, bool cuts = true, bool table = true) {
    std::string out = "left over";
    const std::string_view fitted = convertValue(link, value, cuts, table, dateOrder(), out);
    EXPECT_EQ(fitted.data()[fitted.size()], '\0') << "the value fitted from \"" << value << "\" ends in a zero byte";
    return std::string(fitted);
}

using FittingTest = TransferTest;

TEST_F(FittingTest, ValuesByTheKindOfTheirField) {
    chooseDateFormat(kMonthDayYearButton, 19);
    const std::string memo(300, 'm');
    struct Case {
        std::uint32_t type;
        std::uint16_t length;
        const char* value;
        bool cuts;
        const char* out;
    } cases[] = {
        {kCharacter, 3, "ABCDE", true, "ABC"},
        {kCharacter, 8, "AB", true, "AB"},
        {kCharacter, 3, "ABCDE", false, "ABCDE"},  // a delimited text output cuts nothing
        {kLogical, 1, "TRUE", true, "T"},
        // A right-aligned number from a wider field keeps its digits.
        {numericType(0), 5, "      1234", true, "1234"},
        {numericType(2), 6, " -12.50 ", true, "-12.50"},
        {numericType(2), 6, "-12.50 ", true, "-12.50"},
        // Still too long: the overflow mark, never fewer digits.
        {numericType(0), 3, "12345", true, "***"},
        {numericType(0), 3, "12345", false, "12345"},
        {kFieldMemo, 10, memo.c_str(), true, nullptr},
        {kFieldDate, 10, "12/31/93", true, "19931231"},
        {kFieldDate, 10, "12/31/93", false, "19931231"},  // a date is read whatever the output
        {kFieldDate, 8, "not a date", true, ""},
        {kFieldDate, 4, "1/5/93", true, "19930105"},  // a short field still gets all eight digits
    };
    for (const Case& c : cases) {
        const std::string expected = c.out ? c.out : c.value;
        const FieldLink link = linkInto(c.type, c.length);
        EXPECT_EQ(fitted(link, c.value, c.cuts), expected) << c.value;
        // The run passes a value on unfitted where fitting could change nothing.
        if (fittingOf(link, c.cuts, true) == Fitting::AsIs) {
            EXPECT_EQ(expected, c.value) << c.value;
        }
    }
}

TEST_F(FittingTest, NumbersTooLongAreRoundedBeforeTheirWidthIsJudged) {
    struct Case {
        std::uint32_t type;
        std::uint16_t length;
        const char* value;
        bool table;  // else a fixed-length text's numeric column, whose numbers keep their own decimals
        const char* out;
        std::vector<std::int32_t> notes;
    } cases[] = {
        {numericType(2), 8, "1234.5678", true, "1234.57", {kValueRounded}},
        {numericType(1), 4, "0.0000", true, "0.0", {}},
        {numericType(2), 6, "12345.678", true, "12346", {kValueFewerDecimals}},
        {numericType(2), 7, "12345.000", true, "12345.0", {}},
        {numericType(2), 4, "12345.6", true, "****", {kValueOverflowMark}},
        {numericType(3), 8, "1.3945052E+02", true, "139.451", {kValueRounded}},
        {numericType(0), 3, "no number", true, "***", {kValueOverflowMark}},
        {numericType(0), 6, "1234.5678", false, "1234.6", {kValueFewerDecimals}},
        {numericType(0), 6, "1234567", false, "******", {kValueOverflowMark}},
        {numericType(0), 6, "123.00000", false, "123.00", {}},
    };
    for (const Case& c : cases) {
        NotedValues noted;
        EXPECT_EQ(fitted(linkInto(c.type, c.length), c.value, true, c.table), c.out) << c.value;
        EXPECT_EQ(noted.take(), c.notes) << c.value;
    }
}

TEST_F(FittingTest, DatesAreReadWhole) {
    // Day-month-year with a four-digit year is ten characters; cut to the field first it would
    // read 31.12.19.
    chooseDateFormat(kDayMonthYearButton, 19);
    EXPECT_EQ(fitted(linkInto(kFieldDate, 8), "31.12.1993"), "19931231");
    // A long value is read safely, as far as the three numbers go: day and month 77 are no date.
    EXPECT_EQ(fitted(linkInto(kFieldDate, 8), std::string(5000, '7')), "");
    chooseDateFormat(kMonthDayYearButton, 19);
}

TEST_F(FittingTest, SystemDateIntoADateFieldIsToday) {
    chooseDateFormat(kDayMonthYearButton, 19);
    const std::string today = systemDateText();
    ASSERT_EQ(today.size(), 8u);
    std::time_t now = std::time(nullptr);
    char expected[16];
    std::strftime(expected, sizeof expected, "%Y%m%d", std::localtime(&now));
    EXPECT_EQ(today, expected);
    EXPECT_EQ(fitted(linkInto(kFieldDate, 10, LinkKind::SystemDate), today), today);
    // Into a character field the digits are cut as any value.
    EXPECT_EQ(fitted(linkInto(kCharacter, 4, LinkKind::SystemDate), today), today.substr(0, 4));
    chooseDateFormat(kMonthDayYearButton, 19);
}

TEST_F(FittingTest, ClockAndConstantValues) {
    std::string value;
    FieldLink constant = linkInto(kCharacter, 4, LinkKind::StaticText);
    constant.sourceText = "CONSTANT";
    fetchValue(constant, true, value);
    EXPECT_EQ(value, "CONS");
    fetchValue(constant, false, value);
    EXPECT_EQ(value, "CONSTANT");
    constant.sourceText = "AB";
    fetchValue(constant, true, value);
    EXPECT_EQ(value, "AB");
    // A number is not cut but marked when it does not fit, and a memo takes the constant whole.
    constant.sourceText = "123456";
    constant.target.type = numericType(0);
    fetchValue(constant, true, value);
    EXPECT_EQ(fitted(constant, value), "****");
    constant.target.type = kFieldMemo;
    fetchValue(constant, true, value);
    EXPECT_EQ(value, "123456");

    // Two right-aligned columns each: an hour from 0 to 12, a minute from 0 to 59.
    fetchValue(linkInto(kCharacter, 10, LinkKind::SystemTime), true, value);
    ASSERT_EQ(value.size(), 4u);
    EXPECT_NE(value[1], ' ');
    EXPECT_NE(value[3], ' ');
    EXPECT_LE(std::stoi(value.substr(0, 2)), 12);
    EXPECT_LE(std::stoi(value.substr(2, 2)), 59);
}

TEST_F(FittingTest, ValuesThatLoseSomethingAreNoted) {
    chooseDateFormat(kMonthDayYearButton, 19);
    struct Case {
        std::uint32_t type;
        std::uint16_t length;
        const char* value;
        std::int32_t noted;  // 0: nothing
    } cases[] = {
        {kCharacter, 8, "toolongname", kValueCut},
        {kCharacter, 3, "abc     ", 0},  // only blanks are cut off
        {kCharacter, 8, "fits", 0},
        {numericType(0), 3, "12345", kValueOverflowMark},
        {numericType(0), 3, "*****", 0},  // already the mark
        {kFieldDate, 8, "02/30/1995", kValueNoDate},
        {kFieldDate, 8, "garbage", kValueNoDate},
        {kFieldDate, 8, "        ", 0},  // an empty date
        {kFieldMemo, 10, "a memo longer than ten", 0},
    };
    for (const Case& c : cases) {
        RunReport report;
        fitted(linkInto(c.type, c.length), c.value);
        for (std::int32_t kind : {kValueCut, kValueOverflowMark, kValueNoDate})
            EXPECT_EQ(report.count(kind), kind == c.noted ? 1u : 0u) << c.value << " kind " << kind;
    }
    // A constant cut to its field is noted too.
    RunReport report;
    FieldLink constant = linkInto(kCharacter, 4, LinkKind::StaticText);
    constant.sourceText = "CONSTANT";
    std::string value;
    fetchValue(constant, true, value);
    EXPECT_EQ(report.count(kValueCut), 1u);
}

TEST_F(FittingTest, OverflowMark) {
    EXPECT_TRUE(isOverflowMark("***"));
    EXPECT_FALSE(isOverflowMark(""));
    EXPECT_FALSE(isOverflowMark("*1*"));
}

}  // namespace

TEST(DecimalComma, NumbersChangeTheirDecimalSignAndNothingElse) {
    struct Case {
        const char* comma;
        const char* point;  // nullptr: no decimal-comma number
    };
    const Case reading[] = {{"1.234,56", "1234.56"},  {"-7,5", "-7.5"},     {" 12 ", "12"},
                            {"1.234.567", "1234567"}, {",5", ".5"},         {"+3,", "+3."},
                            {"1.5", nullptr},         {"12.34,5", nullptr}, {"1234.567", nullptr},
                            {".123", nullptr},        {"1,2,3", nullptr},   {"", nullptr},
                            {"abc", nullptr},         {"-", nullptr}};
    for (const Case& c : reading) {
        std::string out = "kept";
        EXPECT_EQ(pointNumberOf(c.comma, out), c.point != nullptr) << c.comma;
        EXPECT_EQ(out, c.point ? c.point : "kept") << c.comma;
    }
    // Written: only a number with a decimal point, its blanks kept.
    const Case writing[] = {{"1234,56", "1234.56"}, {"  -7,50", "  -7.50"}, {nullptr, "12"},
                            {nullptr, "1.2.3"},     {nullptr, "***"},       {nullptr, "1e5"}};
    for (const Case& c : writing) {
        std::string out = "kept";
        EXPECT_EQ(commaNumberOf(c.point, out), c.comma != nullptr) << c.point;
        EXPECT_EQ(out, c.comma ? c.comma : "kept") << c.point;
    }
}
