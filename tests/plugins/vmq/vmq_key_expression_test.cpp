// Key and FOR expressions of index tags: a table of expressions with the values they give over one
// record, the expressions this program refuses to compute, and the keys values give.
#include "plugins/vmq/cdx_key.h"
#include "plugins/vmq/key_expression.h"
#include "plugins/vmq/table_header.h"
#include "plugins/vmq/vmq_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

using namespace vmq;

// Runs index key expressions over one sample record and checks the values, the refusals and the
// key bytes. layoutOf turns a field list into a header and parses it back into the layout that
// expressions are checked against; its check is an EXPECT because ASSERT cannot be used in a
// function that returns a value. custLayout and custRecord describe the same record and custView
// joins them, so a change to one needs the matching change in the other. valueOf parses, evaluates
// and prints through shown, while the CDX tests fill KeyValue by hand and compare the keys.
TableLayout layoutOf(std::uint8_t version, const std::vector<NewField>& fields) {
    const std::vector<unsigned char> header = newTableHeader(version, 0, fields);
    TableLayout layout;
    EXPECT_EQ(layoutFromHeader(header.data(), header.size(), layout), 0);
    return layout;
}

const TableLayout& custLayout() {
    // Static, because custView hands out a pointer to the layout, which has to outlive the call.
    static const TableLayout layout = layoutOf(kDbase3Memo, {{"NAME", 'C', 10},
                                                             {"CITY", 'C', 15},
                                                             {"AMOUNT", 'N', 10, 2},
                                                             {"BORN", 'D', 8},
                                                             {"ACTIVE", 'L', 1},
                                                             {"NOTES", 'M', 10}});
    return layout;
}

// Record 7 of the table: name007, Köln, -12.50, 15 April 1993, active, no memo.
const std::string& custRecord() {
    // Field widths count bytes: the ö takes two, so Köln is 5 bytes and ten blanks fill CITY to
    // 15. With the leading delete mark the record is 1 + 10 + 15 + 10 + 8 + 1 + 10 = 55 bytes.
    static const std::string record = std::string(" name007   K\xC3\xB6ln") + std::string(10, ' ') + "    -12.50" +
                                      "19930415" + "T" + std::string(10, ' ');
    return record;
}

// The 7 is the record number that RECNO() gives.
RecordView custView() { return {&custLayout(), reinterpret_cast<const unsigned char*>(custRecord().data()), 7}; }

std::string hex(const std::string& bytes) {
    std::string text;
    char digits[4];
    for (char byte : bytes) {
        // Without the cast, a byte from 0x80 up could turn negative and print as more than two
        // digits, which the buffer would cut short.
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(byte));
        text += digits;
    }
    return text;
}

// A value as the cases write it: a text in quotes, a number as %g, a date as its DTOS digits, a
// logical as .T. or .F.
std::string shown(const KeyValue& value) {
    char text[64];
    switch (value.type) {
    case ValueType::Character: return "'" + value.text + "'";
    // Fifteen digits hide the last-bit noise of a double, so the cases can be written as plain
    // decimals.
    case ValueType::Numeric: std::snprintf(text, sizeof text, "%.15g", value.number); return text;
    // Prints the day number itself: 15 April 1993 gives date 2449093.
    case ValueType::Date: return "date " + std::to_string(value.day);
    case ValueType::Logical: return value.logical ? ".T." : ".F.";
    }
    return "";
}

// Keeps two failures apart: refused means the expression did not parse against the layout, no
// value means it parsed but could not be computed for this record, as with 1 / (RECNO() - 7). The
// name cust is the alias that lets cust->NAME through where OTHER->NAME is refused.
std::string valueOf(const std::string& expression) {
    std::unique_ptr<KeyExpression> parsed = KeyExpression::parse(expression, custLayout(), "cust");
    if (!parsed)
        return "refused";
    KeyValue value;
    if (!parsed->evaluate(custView(), value))
        return "no value";
    return shown(value);
}

struct Case {
    const char* expression;
    // A std::string and not a pointer, since the value for BORN is put together at run time.
    std::string value;
};

TEST(VmqKeyExpression, ComputesWhatTagsAreBuiltOn) {
    // The Julian day number, which lets BORN + 20 and BORN - 30 be plain arithmetic on days.
    const std::string born = "date " + std::to_string(2449093);  // 15 April 1993
    // Values come first, refusals last. Texts keep their field's blanks unless trimmed, so NAME is
    // ten characters and SUBSTR from 12 is empty. STR(123456, 3) has no room even without decimals
    // and gives stars. With =, the left text is compared only as far as the right one reaches, so
    // NAME = 'name' holds but 'name' = NAME does not. The refusals cover functions, operators and
    // names that are not supported, operands of the wrong type, wrong arguments and broken syntax;
    // they must fail at parsing, before a record is seen.
    const Case cases[] = {
        {"NAME", "'name007   '"},
        {"UPPER(NAME)", "'NAME007   '"},
        {"upper( name )", "'NAME007   '"},
        {"UPPE(NAME)", "'NAME007   '"},  // a function's first four letters name it
        {"cust->NAME", "'name007   '"},
        {"FIELD->NAME", "'name007   '"},
        {"LOWER('AbC')", "'abc'"},
        {"UPPER(CITY)", "'K\xC3\xB6LN          '"},  // letters A to Z only
        {"LEFT(NAME, 4)", "'name'"},
        {"RIGHT(TRIM(NAME), 3)", "'007'"},
        {"SUBSTR(NAME, 2, 3)", "'ame'"},
        {"SUBSTR(NAME, 5)", "'007   '"},
        {"SUBSTR(NAME, 12, 2)", "''"},
        {"TRIM(NAME) + '|'", "'name007|'"},
        {"RTRIM(NAME) + '|'", "'name007|'"},
        {"LTRIM('  a ')", "'a '"},
        {"ALLTRIM('  a ')", "'a'"},
        {"PADL('ab', 5, '*')", "'***ab'"},
        {"PADR('ab', 4)", "'ab  '"},
        {"PADL('abcdef', 3)", "'abc'"},
        {"'ab  ' - 'cd'", "'abcd  '"},  // the left text's blanks go to the end
        {"CITY + STR(AMOUNT, 10, 2)", "'K\xC3\xB6ln              -12.50'"},
        {"STR(AMOUNT, 10, 2)", "'    -12.50'"},
        {"STR(AMOUNT)", "'       -13'"},    // ten characters, rounded half away from zero
        {"STR(1.005, 6, 2)", "'  1.01'"},   // rounded as it is written, not as the double lies
        {"STR(123.456, 5, 2)", "'123.5'"},  // fewer decimals where the asked ones do not fit
        {"STR(123456, 3)", "'***'"},
        {"STR(-0.001, 6, 2)", "'  0.00'"},
        {"VAL('  12.5xyz')", "12.5"},
        {"VAL('abc')", "0"},
        {"DTOS(BORN)", "'19930415'"},
        {"DTOC(BORN)", "'04/15/93'"},
        {"DTOC(BORN, 1)", "'19930415'"},
        {"BORN", born},
        {"DTOS(BORN + 20)", "'19930505'"},
        {"BORN - (BORN - 30)", "30"},
        {"YEAR(BORN) * 10000 + MONTH(BORN) * 100 + DAY(BORN)", "19930415"},
        {"IIF(ACTIVE, 'yes', 'no ')", "'yes'"},
        {"IIF(AMOUNT > 0, 1, 1 / 0)", "no value"},
        {"IIF(AMOUNT < 0, 1, 1 / 0)", "1"},  // only the branch taken is computed
        {"EMPTY(NAME)", ".F."},
        {"EMPTY('  ')", ".T."},
        {"EMPTY(AMOUNT + 12.5)", ".T."},
        {"LEN(NAME)", "10"},
        {"DELETED()", ".F."},
        {"RECNO()", "7"},
        {"AMOUNT", "-12.5"},
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"-2 * -3", "6"},
        {"7 / 2", "3.5"},
        {"1 / (RECNO() - 7)", "no value"},
        {"AMOUNT > 10 .AND. ACTIVE", ".F."},
        {"AMOUNT < 10 .and. ACTIVE", ".T."},
        {".NOT. ACTIVE .OR. AMOUNT = -12.5", ".T."},  // .NOT. binds before .OR.
        {"!ACTIVE", ".F."},
        {"ACTIVE = .T.", ".T."},
        {".y. .AND. .N.", ".F."},
        {"NAME = 'name'", ".T."},  // a comparison ends with the right-hand text
        {"NAME == 'name'", ".F."},
        {"'name' = NAME", ".F."},
        {"NAME <> 'x'", ".T."},
        {"NAME # 'name'", ".F."},
        {"NAME != 'zzz'", ".T."},
        {"NAME < 'o'", ".T."},
        {"NAME >= 'name007'", ".T."},
        {"[a] + \"b\"", "'ab'"},
        {"SOUNDEX(CITY)", "refused"},
        {"NAME $ 'x'", "refused"},
        {"AMOUNT ^ 2", "refused"},
        {"AMOUNT ** 2", "refused"},
        {"AMOUNT % 3", "refused"},
        {"OTHER->NAME", "refused"},
        {"M.NAME", "refused"},
        {"NOSUCH", "refused"},
        {"NOTES", "refused"},  // a memo has no key
        {"UPPER(AMOUNT)", "refused"},
        {"NAME + 1", "refused"},
        {"IIF(ACTIVE, 1, 'a')", "refused"},
        {"NAME .AND. ACTIVE", "refused"},
        {"ACTIVE < ACTIVE", "refused"},
        {"UPP(NAME)", "refused"},  // shorter than four letters
        {"STR()", "refused"},
        {"DELETED(1)", "refused"},
        {"BINTOC(AMOUNT, 3)", "refused"},
        {"BINTOC(AMOUNT, RECNO())", "refused"},  // its size decides the key's length
        {"'unclosed", "refused"},
        {"UPPER(NAME", "refused"},
        {"&NAME", "refused"},
    };
    for (const Case& each : cases)
        EXPECT_EQ(valueOf(each.expression), each.value) << each.expression;
}

TEST(VmqKeyExpression, BintocGivesBytesThatSortAsTheNumbers) {
    // The sign bit is flipped so that negative numbers sort first: 7 gives 80000007, and -1, all
    // ones, gives 7FFFFFFF or, in two bytes, 7FFF. One signed byte ends at 127, so 128 has no
    // value; that shows only when it is evaluated, and the expression still parses.
    const Case cases[] = {
        {"BINTOC(RECNO())", "80000007"}, {"BINTOC(-1)", "7FFFFFFF"},  {"BINTOC(-1, 2)", "7FFF"},
        {"BINTOC(5, 1)", "85"},          {"BINTOC(2.9)", "80000002"},  // the whole part
        {"BINTOC(128, 1)", "no value"},
    };
    for (const Case& each : cases) {
        std::unique_ptr<KeyExpression> parsed = KeyExpression::parse(each.expression, custLayout(), "cust");
        ASSERT_TRUE(parsed) << each.expression;
        KeyValue value;
        // The text holds raw key bytes, so it is shown as hex, and it is looked at only when
        // evaluate succeeds.
        EXPECT_EQ(parsed->evaluate(custView(), value) ? hex(value.text) : "no value", each.value) << each.expression;
    }
}

TEST(VmqKeyExpression, VisualFoxFieldsThatMayHoldANullHaveNoKey) {
    // The last value makes NOTE nullable; ID and NAME are not.
    const TableLayout layout = layoutOf(kVisualFox, {{"ID", 'I', 4}, {"NAME", 'C', 10}, {"NOTE", 'C', 10, 0, true}});
    EXPECT_TRUE(KeyExpression::parse("ID", layout, "vfp"));
    EXPECT_TRUE(KeyExpression::parse("ID", layout, "vfp")->isIntegerField());
    // Arithmetic makes the result an ordinary number, so only the bare field counts as an integer
    // one. The difference decides the key length: four bytes for an integer, eight for other
    // numbers.
    EXPECT_FALSE(KeyExpression::parse("ID + 1", layout, "vfp")->isIntegerField());
    EXPECT_FALSE(KeyExpression::parse("NOTE", layout, "vfp"));
    EXPECT_FALSE(KeyExpression::parse("_NullFlags", layout, "vfp"));
}

TEST(VmqCdxKey, NumbersAndDatesSortAsBytes) {
    // Kept in ascending order, as the sort check needs. The checks below pick keys by position: 2
    // is -1, 4 is 0, 6 is 1 and 9 is 2449093, so a number put in between shifts them.
    const double numbers[] = {-1e300, -12.5, -1, -0.25, 0, 0.25, 1, 2, 12.5, 2449093, 1e300};
    std::vector<std::string> keys;
    for (double number : numbers) {
        KeyValue value;
        value.type = ValueType::Numeric;
        value.number = number;
        keys.push_back(cdxKeyOf(value, 8));
    }
    // std::string compares its characters as unsigned bytes, so this is the byte order of the
    // keys.
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_EQ(hex(keys[4]), "8000000000000000");
    // Minus zero has only its sign bit set, and must still give the key of plain zero, since the
    // two are equal as numbers.
    EXPECT_EQ(hex(sortableDouble(-0.0)), "8000000000000000");
    // The double 1 is 3FF0 followed by zeros, and a positive number has its sign bit set.
    EXPECT_EQ(hex(keys[6]), "BFF0000000000000");
    // The double -1 is BFF0 followed by zeros, and a negative number has all its bits inverted, so
    // larger magnitudes sort lower.
    EXPECT_EQ(hex(keys[2]), "400FFFFFFFFFFFFF");
    KeyValue day;
    day.type = ValueType::Date;
    day.day = 2449093;
    // A date is keyed as its day number, so its key equals that of the number 2449093.
    EXPECT_EQ(cdxKeyOf(day, 8), keys[9]);
    KeyValue integer;
    integer.type = ValueType::Numeric;
    integer.number = -2;
    // Selects the four-byte form: -2 is FFFFFFFE, and flipping the sign bit gives 7FFFFFFE.
    integer.integer = true;
    EXPECT_EQ(hex(cdxKeyOf(integer, 4)), "7FFFFFFE");
}

TEST(VmqCdxKey, TextsAreFilledOutOrCutToTheKeyLength) {
    // The type is left at its default, which is keyed as a text.
    KeyValue text;
    text.text = "abc";
    EXPECT_EQ(cdxKeyOf(text, 5), "abc  ");
    // Cutting means that texts alike in their first bytes, up to the key length, share one key.
    EXPECT_EQ(cdxKeyOf(text, 2), "ab");
    KeyValue logical;
    logical.type = ValueType::Logical;
    logical.logical = true;
    EXPECT_EQ(cdxKeyOf(logical, 1), "T");
    EXPECT_TRUE(cdxKeyLengthFits(ValueType::Character, false, 240));
    // A number needs eight bytes unless it comes from an integer field, where four are right.
    EXPECT_FALSE(cdxKeyLengthFits(ValueType::Numeric, false, 4));
    EXPECT_TRUE(cdxKeyLengthFits(ValueType::Numeric, true, 4));
    EXPECT_FALSE(cdxKeyLengthFits(ValueType::Date, false, 10));
}

}  // namespace
