// The parts of a path as text: the folder, the name and its extension, and joining them again.
#include "platform/path/path_name.h"

#include <gtest/gtest.h>

namespace {

// The folder loses its closing slash except at the root, and the extension starts at the last dot
// of the name, so "cust.tar.gz" gives ".gz" and leaves "arch/cust.tar". A path that ends in a
// slash has an empty name and comes back whole when its extension is taken off.
TEST(PathName, SplitsFolderNameAndExtension) {
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* extension;
        const char* withoutExtension;
    };
    const Case cases[] = {
        {"cust.dbf", "", "cust.dbf", ".dbf", "cust"},
        {"data/cust.dbf", "data", "cust.dbf", ".dbf", "data/cust"},
        {"/cust.DBF", "/", "cust.DBF", ".DBF", "/cust"},
        {"/srv/a.b/cust", "/srv/a.b", "cust", "", "/srv/a.b/cust"},  // a dot in a folder is no extension
        {"arch/cust.tar.gz", "arch", "cust.tar.gz", ".gz", "arch/cust.tar"},
        {"data/", "data", "", "", "data/"},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(folderOf(c.path), c.folder) << c.path;
        EXPECT_EQ(nameOf(c.path), c.name) << c.path;
        EXPECT_EQ(extensionOf(c.path), c.extension) << c.path;
        EXPECT_EQ(withoutExtension(c.path), c.withoutExtension) << c.path;
    }
}

TEST(PathName, JoinsWithOneSlashAndOpensTheCurrentFolderForNone) {
    EXPECT_EQ(joinPath("data", "cust.dbf"), "data/cust.dbf");
    EXPECT_EQ(joinPath("data/", "cust.dbf"), "data/cust.dbf");
    EXPECT_EQ(joinPath("/", "cust.dbf"), "/cust.dbf");
    // No slash is added for an empty folder, because "/cust.dbf" would name a file at the root.
    EXPECT_EQ(joinPath("", "cust.dbf"), "cust.dbf");
    EXPECT_EQ(joinPath(folderOf("data/cust.dbf"), nameOf("data/cust.dbf")), "data/cust.dbf");
    // folderOf gives "" for a bare name, and "." turns that into a folder that can be opened.
    EXPECT_EQ(folderOrCurrent(""), ".");
    EXPECT_EQ(folderOrCurrent("data"), "data");
}

}  // namespace
