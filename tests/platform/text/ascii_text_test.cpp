// Trimming blanks, splitting words and comparing names without regard to case.
#include "platform/text/ascii_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

TEST(AsciiTextTest, OnlyTheLettersAToZCountTheSameInEitherCase) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    for (const Case& c : {Case{"abc_1", "ABC_1", true}, Case{"ab", "abc", false}, Case{"\xe9t\xe9", "\xc9T\xc9", false},
                          Case{"[", "{", false}, Case{"", "", true}}) {
        EXPECT_EQ(equalIgnoringAsciiCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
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
    const Case cases[] = {
        Case{padding + "a b" + padding, kSpaces, "a b"},
        Case{"\t" + padding + "x" + padding + "\t", kSpaces, "\t" + padding + "x" + padding + "\t"},
        Case{"\t" + padding + "x" + padding + "\t", kSpacesAndTabs, "x"},
        Case{padding + "\t\r\n" + padding + "x\f\v", kSpacesAndTabs, "\r\n" + padding + "x\f\v"},
        Case{padding + "\t\r\n" + padding + "x\f\v", kWhiteSpace, "x"},
        Case{padding, kWhiteSpace, ""},
        Case{"", kSpaces, ""},
        Case{"x" + padding, "\t", "x" + padding},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trimBlanks(c.text, c.blanks), c.trimmed) << "[" << c.text << "]";
    }
}

// Words come whole, in order, between runs of any white space; after the last, empty ones.
TEST(AsciiTextTest, SplitsWordsAtAnyWhiteSpace) {
    const std::string_view text = " \tXBASE\r\n.DBF  VMQ.DLL\v";
    std::size_t position = 0;
    for (std::string_view word : {"XBASE", ".DBF", "VMQ.DLL", "", ""})
        EXPECT_EQ(nextWord(text, position), word);
    EXPECT_EQ(position, text.size());
}

// At most size - 1 bytes and a zero; nothing at all where there is no room for the zero.
TEST(AsciiTextTest, CopiesIntoABufferCutToItsSize) {
    struct Case {
        int size;
        int copied;
        std::string buffer;  // the buffer's bytes after the copy, up to its size
    };
    for (const Case& c :
         {Case{8, 5, std::string("fruit\0##", 8)}, Case{6, 5, std::string("fruit\0", 6)},
          Case{4, 3, std::string("fru\0", 4)}, Case{1, 0, std::string("\0", 1)}, Case{0, 0, ""}, Case{-1, 0, ""}}) {
        char buffer[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
        EXPECT_EQ(copyIntoBuffer("fruit", buffer, c.size), c.copied) << c.size;
        EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(std::max(c.size, 0))), c.buffer) << c.size;
        if (c.size <= 0) {
            EXPECT_EQ(buffer[0], '#');
        }
    }
    EXPECT_EQ(copyIntoBuffer("fruit", nullptr, 8), 0);
}

// Runs of spaces of every length around the word boundaries the trimming passes over at a time,
// next to bytes that differ from a space in one bit: white space trimmed whole, nothing else.
TEST(AsciiTextTest, TrimsEveryRunOfSpacesAroundAnyText) {
    for (const std::string inner : {"x", "a b", "!", "\xa0", "0", "12345678", "a\tb"}) {
        for (std::size_t before = 0; before <= 17; ++before) {
            for (std::size_t after = 0; after <= 17; ++after) {
                const std::string text = std::string(before, ' ') + inner + std::string(after, ' ');
                EXPECT_EQ(trimBlanks(text), inner) << before << " [" << inner << "] " << after;
                EXPECT_EQ(trimBlanks(text, kWhiteSpace), inner);
                EXPECT_EQ(trimBlanks("\t" + text + "\n"), inner);
            }
        }
    }
}
