// Trimming blanks and comparing names without regard to case.
#include "platform/text/ascii_text.h"

#include <gtest/gtest.h>

#include <string>

TEST(AsciiTextTest, OnlyTheLettersAToZCountTheSameInEitherCase) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    for (const Case& c : {Case{"abc_1", "ABC_1", true}, Case{"ab", "abc", false}, Case{"\xe9t\xe9", "\xc9T\xc9", false},
                          Case{"[", "{", false}, Case{"", "", true}}) {
        EXPECT_EQ(equalIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    }
}

// Each caller's blanks, around values padded far beyond the eight spaces passed over at a time.
TEST(AsciiTextTest, TrimsOnlyTheCallersBlanksFromBothEnds) {
    const std::string padding(19, ' ');
    struct Case {
        std::string text;
        std::string_view blanks;
        std::string trimmed;
    };
    for (const Case& c : {
             Case{padding + "a b" + padding, kSpaces, "a b"},
             Case{"\t" + padding + "x" + padding + "\t", kSpaces, "\t" + padding + "x" + padding + "\t"},
             Case{"\t" + padding + "x" + padding + "\t", kSpacesAndTabs, "x"},
             Case{padding + "\t\r\n" + padding + "x\f\v", kSpacesAndTabs, "\r\n" + padding + "x\f\v"},
             Case{padding + "\t\r\n" + padding + "x\f\v", kWhiteSpace, "x"},
             Case{padding, kWhiteSpace, ""},
             Case{"", kSpaces, ""},
             Case{"x" + padding, "\t", "x" + padding},
         }) {
        EXPECT_EQ(trimBlanks(c.text, c.blanks), c.trimmed) << "[" << c.text << "]";
    }
}
