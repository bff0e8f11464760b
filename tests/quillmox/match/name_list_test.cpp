// The names waiting to be matched: taken from the front, letters a to z in either case.
#include "quillmox/match/name_list.h"

#include <gtest/gtest.h>

namespace {

TEST(NameListTest, TakesTheFrontmostEqualNameIgnoringTheCaseOfLetters) {
    NameList names;
    for (const char* name : {"name", "CITY", "Name", "ZIP"})
        names.pushFront(name);
    // Pushed to the front, so "Name" (pushed after "name") comes back first.
    EXPECT_EQ(names.takeByName("NAME"), "Name");
    EXPECT_EQ(names.takeByName("NAME"), "name");
    EXPECT_EQ(names.takeByName("NAME"), std::nullopt);
    EXPECT_EQ(names.takeByName("city"), "CITY");
    EXPECT_EQ(names.takeByName("ZIPCODE"), std::nullopt);
    EXPECT_EQ(names.takeByName("ZIP"), "ZIP");
}

TEST(NameListTest, TakesAnExactNameOnlyWrittenExactlySo) {
    NameList names;
    for (const char* name : {"NAME", "name"})
        names.pushFront(name);
    EXPECT_EQ(names.takeExactName("Name"), std::nullopt);
    EXPECT_EQ(names.takeExactName("NAME"), "NAME");
    EXPECT_EQ(names.takeByName("NAME"), "name");
}

}  // namespace
