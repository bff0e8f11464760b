// Text forms of stored values: ProcessFieldWrite, WriteFieldText and ProcessFieldRead.
#include "tests/plugins/vmq/vmq_test_support.h"

#include "tests/quillmox/ascii/noted_values.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t numeric(std::uint8_t decimals) { return kFieldNumeric | (std::uint32_t{decimals} << 8); }

std::string written(const std::string& text, std::int16_t length, std::uint32_t type) {
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1, 0);
    std::memcpy(buffer.data(), text.data(), std::min<std::size_t>(text.size(), static_cast<std::size_t>(length)));
    vmq().ProcessFieldWrite(buffer.data(), length, type);
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

std::string read(const std::string& stored, std::uint32_t type) {
    std::vector<char> buffer(stored.begin(), stored.end());
    buffer.push_back(0);
    vmq().ProcessFieldRead(buffer.data(), static_cast<std::int16_t>(stored.size()), type);
    return buffer.data();
}

struct WriteCase {
    std::string text;
    std::int16_t length;
    std::uint32_t type;
    const char* stored;
};

TEST(VmqFieldText, WritesEachTypeInItsStoredForm) {
    const WriteCase cases[] = {
        {"abc", 6, kFieldCharacter, "abc   "},
        {"", 3, kFieldCharacter, "   "},
        {"42", 6, numeric(0), "    42"},
        {"-3.5", 8, numeric(2), "   -3.50"},
        {"  7.250 ", 8, numeric(2), "    7.25"},
        {".5", 6, numeric(2), "  0.50"},
        {"+0012", 5, numeric(0), "   12"},
        {"-0.00", 6, numeric(2), "  0.00"},
        {"1234", 5, numeric(2), " 1234"},           // too wide with its decimals: written with fewer
        {"12345.678", 9, numeric(4), "12345.678"},  // as few fewer as make it fit, its whole digits kept
        {"1e6", 5, numeric(2), "*****"},            // too wide even without: the overflow mark
        {"6871735.43750", 13, numeric(6), "6871735.43750"},
        {"1.3945052E+02", 13, numeric(3), "      139.451"},  // an exponent written out
        {"1.166785e+001", 19, numeric(17), "11.6678500000000000"},
        {"-2.5e-3", 8, numeric(4), " -0.0025"},
        {"1e4", 5, numeric(0), "10000"},
        {"1e5", 5, numeric(0), "*****"},
        {"1e401", 5, numeric(0), "     "},  // no number a field could hold
        {"1e", 5, numeric(0), "     "},
        {"1.2e3.4", 8, numeric(0), "        "},
        {"1234.5678", 8, numeric(2), " 1234.57"},  // rounded before its width is judged
        {"0.0000", 4, numeric(1), " 0.0"},
        {"1.234", 8, numeric(2), "    1.23"},     // more decimals than the field: rounded
        {"0.125", 10, numeric(2), "      0.13"},  // half away from zero
        {"-0.125", 10, numeric(2), "     -0.13"},
        {"9.995", 5, numeric(2), "10.00"},  // the rounding carries into the whole part
        {"99.5", 4, numeric(0), " 100"},    // and gains a digit
        {"-9.5", 4, numeric(0), " -10"},
        {"0.995", 5, numeric(2), " 1.00"},  // a carry into the whole part that had no digit
        {"-0.5", 4, numeric(0), "  -1"},
        {"-0.49", 5, numeric(0), "    0"},    // rounded to zero: no sign
        {"007.10", 6, numeric(3), " 7.100"},  // fewer decimals than the field: filled with zeros
        {"5.", 4, numeric(1), " 5.0"},
        {"-12.30", 7, numeric(2), " -12.30"},  // written as the field holds it already
        {"0.50", 5, numeric(2), " 0.50"},
        {"0.00", 4, numeric(2), "0.00"},
        {"-0.01", 6, numeric(2), " -0.01"},
        {"100", 3, numeric(0), "100"},
        {"0", 3, numeric(0), "  0"},
        {"1.50", 4, numeric(1), " 1.5"},  // more decimals, though only a zero: rounded
        {"1.5", 4, numeric(2), "1.50"},   // fewer
        {"12.", 3, numeric(0), " 12"},
        {" 12 ", 4, numeric(0), "  12"},                    // blanks around a number
        {std::string("12\0 9", 5), 4, numeric(0), "  12"},  // nothing counts after a zero byte
        {"1 2", 3, numeric(0), "   "},
        {"- 1", 3, numeric(0), "   "},
        {"-0", 3, numeric(0), "  0"},  // and nearly so
        {"00", 3, numeric(0), "  0"},
        {"+5", 3, numeric(0), "  5"},
        {"+.5", 4, numeric(1), " 0.5"},
        {"-.5", 4, numeric(1), "-0.5"},
        {"7.", 3, numeric(0), "  7"},
        {"-0.004", 6, numeric(2), "  0.00"},
        {"1,234.56", 10, numeric(2), "          "},  // no number: grouping, currency, decimal comma
        {"$12", 5, numeric(0), "     "},
        {"1,5", 5, numeric(1), "     "},
        {"12.3", 4, numeric(2), "12.3"},
        {"***", 5, numeric(0), "*****"},  // the overflow mark stays the mark
        {" ******", 6, numeric(2), "******"},
        {"abc", 5, numeric(0), "     "},  // no number
        {"", 5, numeric(0), "     "},
        {"19931231", 10, kFieldDate, "19931231  "},
        {"", 10, kFieldDate, "          "},
        {"19931331", 10, kFieldDate, "          "},
        {"19950230", 10, kFieldDate, "          "},  // impossible dates are never stored
        {"19000229", 10, kFieldDate, "          "},
        {"20000229", 10, kFieldDate, "20000229  "},
        {"00000101", 10, kFieldDate, "          "},
        {"12/31/1993", 10, kFieldDate, "          "},
        {"t", 1, kLogical, "T"},
        {"N", 1, kLogical, "N"},
        {"y", 1, kLogical, "Y"},
        {"x", 1, kLogical, "?"},
        {"", 1, kLogical, " "},
    };
    for (const WriteCase& c : cases) {
        EXPECT_EQ(written(c.text, c.length, c.type), c.stored) << "\"" << c.text << "\" type " << c.type;
    }
}

TEST(VmqFieldText, WriteFieldTextTellsOfTheOverflowMarkItStored) {
    const auto writeFieldText = reinterpret_cast<WriteFieldTextFn>(driverSymbol(kWriteFieldTextName));
    ASSERT_NE(writeFieldText, nullptr);
    struct Case {
        const char* text;
        std::int16_t length;
        std::uint32_t type;
        std::int32_t told;
    };
    const Case cases[] = {
        {"9e9", 5, numeric(2), kStoredOverflowMark},
        {"-1e4", 4, numeric(1), kStoredOverflowMark},
        {"1234", 5, numeric(2), 0},  // written with fewer decimals
        {"1234", 5, numeric(0), 0},
        {"***", 5, numeric(0), 0},  // the mark given stays the mark, and was no number to lose
        {"abc", 5, numeric(0), 0},
        {"123456", 3, kFieldCharacter, 0},
    };
    for (const Case& c : cases) {
        std::vector<char> buffer(static_cast<std::size_t>(c.length) + 1, 0);
        std::memcpy(buffer.data(), c.text,
                    std::min<std::size_t>(std::strlen(c.text), static_cast<std::size_t>(c.length)));
        EXPECT_EQ(writeFieldText(buffer.data(), c.length, c.type), c.told) << c.text;
        EXPECT_EQ(std::string(buffer.data(), static_cast<std::size_t>(c.length)), written(c.text, c.length, c.type))
            << c.text;
    }
}

TEST(VmqFieldText, NumbersChangedToFitAreNotedEachByItsKind) {
    struct Case {
        const char* text;
        std::int16_t length;
        std::uint32_t type;
        std::vector<std::int32_t> notes;
    };
    const Case cases[] = {
        {"1234.5678", 8, numeric(2), {kValueRounded}},
        {"0.125", 10, numeric(2), {kValueRounded}},
        {"6871735.43750", 13, numeric(6), {}},  // only a zero left out
        {"0.0000", 4, numeric(1), {}},
        {"1.50", 4, numeric(1), {}},
        {"12.6", 11, 0x49000002, {kValueRounded}},     // an integer field
        {"1.23456", 21, 0x59000402, {kValueRounded}},  // currency
        {"1.2345", 21, 0x59000402, {}},
    };
    for (const Case& c : cases) {
        NotedValues noted;
        written(c.text, c.length, c.type);
        EXPECT_EQ(noted.take(), c.notes) << c.text;
    }
}

TEST(VmqFieldText, ReadsValuesAsStored) {
    EXPECT_EQ(read("abc   ", kFieldCharacter), "abc   ");
    EXPECT_EQ(read("   -3.50", numeric(2)), "   -3.50");
    EXPECT_EQ(read("T", kLogical), "T");
}

class VmqDateOrder : public ::testing::Test {
protected:
    void profile(const std::string& text, const char* name = "WIN.INI") { writeFile(folder_.file(name), text); }

    SettingsFolder folder_;
};

TEST_F(VmqDateOrder, ReadsDatesInTheProfilesOrder) {
    profile("[intl]\niDate=0\n");
    EXPECT_EQ(read("19931231  ", kFieldDate), "12/31/1993");
    profile("[Intl]\n  IDATE = 1 \n");
    EXPECT_EQ(read("19931231  ", kFieldDate), "31/12/1993");
    std::remove(folder_.file("WIN.INI").c_str());
    profile("[other]\niDate=1\n[intl]\nsLongDate=x\niDate=2\n", "win.ini");
    EXPECT_EQ(read("19931231  ", kFieldDate), "1993/12/31");
}

TEST_F(VmqDateOrder, EmptyDatesReadAsEmptyText) {
    profile("[intl]\niDate=0\n");
    for (const char* stored : {"          ", "00000000  ", "0         ", "1993-12-  "}) {
        EXPECT_EQ(read(stored, kFieldDate), "") << stored;
    }
}

TEST_F(VmqDateOrder, WithoutTheKeyTheLocaleDecides) {
    profile("[intl]\nsDate=/\n");
    // The test program runs in the C locale, whose date format is %m/%d/%y.
    EXPECT_EQ(read("19960305  ", kFieldDate), "03/05/1996");
}

}  // namespace
