// The Open dialog's filters as FLTK patterns: pairs parsed, names matched case-insensitively.
#include "platform/ui/fltk/file_chooser.h"

#include <FL/filename.H>
#include <gtest/gtest.h>

namespace {

// Checks the two steps that carry a filter list to FLTK: splitting it into name and pattern pairs,
// then rewriting each pattern so that FLTK's matcher accepts the right names.
TEST(FileFilter, ParsesPairsUpToTheEmptyText)
{
    const char list[] = "dBASE Files (*.DBF)\0*.DBF\0Text Files\0*.TXT;*.ASC\0\0";
    // An empty text, that is two nulls in a row, ends the list.
    const std::vector<FileFilter> filters = parseFilterPairs(list);
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].name, "dBASE Files (*.DBF)");
    EXPECT_EQ(filters[0].pattern, "*.DBF");
    EXPECT_EQ(filters[1].pattern, "*.TXT;*.ASC");
    EXPECT_TRUE(parseFilterPairs(nullptr).empty());
    EXPECT_TRUE(parseFilterPairs("Name only\0\0").empty());
}

TEST(FileFilter, MatchesNamesInEitherCase)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool shown;
    };
    const Case cases[] = {
        {"*.DBF", "cust.dbf", true},     {"*.DBF", "CUST.DBF", true},   {"*.DBF", "Cust.Dbf", true},
        {"*.DBF", "cust.dbt", false},    {"*.TXT;*.ASC", "a.asc", true}, {"*.TXT;*.ASC", "a.TXT", true},
        {"*.TXT; *.ASC", "a.asc", true}, {"*.TXT;*.ASC", "a.dbf", false}, {"*.*", "README", true},
        {"*.*", "a.b", true},            {"", "anything", true},
    };
    for (const Case& c : cases) {
        // The rewritten pattern is judged by what it matches, not by its spelling, so its form may
        // change freely as long as these rows hold.
        EXPECT_EQ(fl_filename_match(c.name, fltkPattern(c.pattern).c_str()) != 0, c.shown)
            << c.pattern << " / " << c.name << " as " << fltkPattern(c.pattern);
    }
}

}  // namespace
