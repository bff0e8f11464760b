/*
 * Checks the date digits and the trimming of blanks against small tables of cases, with short
 * years, an overlong year and empty texts among them.
 */
#include "common/date_text.h"

#include <gtest/gtest.h>

#include <string>

TEST(FormatDateDigits, WritesZeroFilledNumbersWithNothingBetween) {
    struct Case {
        std::int16_t year, month, day;
        const char* text;
    } cases[] = {{1995, 7, 4, "19950704"}, {95, 7, 4, "00950704"}, {2026, 12, 22, "20261222"}};
    for (const auto& c : cases) {
        char out[kDateDigitsSize];
        formatDateDigits(out, sizeof out, c.year, c.month, c.day);
        EXPECT_STREQ(out, c.text);
    }
}

TEST(FormatDateDigits, NeverOverrunsItsBuffer) {
    // The four extra bytes lie beyond the size passed on, so an overrun would overwrite an 'x'.
    char out[kDateDigitsSize + 4];
    std::fill(std::begin(out), std::end(out), 'x');
    formatDateDigits(out, kDateDigitsSize, 12345, 1, 2);  // nine digits: cut, terminated
    EXPECT_STREQ(out, "12345010");
    EXPECT_EQ(out[kDateDigitsSize], 'x');
}

TEST(TrimTrailingBlanks, RemovesOnlyTrailingBlanks) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"", ""}, {"   ", ""}, {" ab  ", " ab"}, {"a b", "a b"}, {" ", ""}, {"x", "x"}};
    for (const auto& c : cases) {
        // Trimming needs a writable text, so each case is copied out of its literal first.
        std::string text = c.in;
        EXPECT_STREQ(trimTrailingBlanks(text.data()), c.out) << '"' << c.in << '"';
    }
}
