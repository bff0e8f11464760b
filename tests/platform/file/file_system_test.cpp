// The file layer's names and folders: a folder's names, a tree removed without following its links
// out of it, a file read whole, opening beneath a folder and never through a link.
#include "platform/file/file_system.h"

#include "platform/path/path_name.h"
#include "tests/support/file_contents.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>

namespace {

// The tree holds three kinds of entry: a folder with a file in it, a link to a file outside the
// tree, and a link to a folder above it. The removal has to go into the first and only unlink the
// other two.
TEST(FileSystem, ATreeGoesWithoutWhatItsLinksLeadTo) {
    const ScratchFolder scratch;
    const std::string tree = scratch.file("tree");
    const std::string kept = scratch.file("kept.txt");
    writeFile(kept, "kept");
    ASSERT_TRUE(makeFolder(tree));
    EXPECT_TRUE(makeFolder(tree)) << "a folder already there is made";
    ASSERT_TRUE(makeFolder(joinPath(tree, "inner")));
    writeFile(joinPath(tree, "inner/a.txt"), "a");
    ASSERT_TRUE(makeSymbolicLink(kept, joinPath(tree, "link")));
    // This link leads to the folder that holds the tree itself, so a removal that went through it
    // would take kept.txt and the scratch folder with it.
    ASSERT_TRUE(makeSymbolicLink(scratch.path(), joinPath(tree, "folder link")));
    std::vector<std::string> names = namesInFolder(tree);
    // Sorted so that the comparison does not rest on the order the names are given in. A link is
    // listed under its own name, and inner/a.txt is absent because the listing stays at one level.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"folder link", "inner", "link"}));
    EXPECT_EQ(linkTarget(joinPath(tree, "link")), kept);

    EXPECT_TRUE(removeTree(tree));
    EXPECT_FALSE(pathExists(tree));
    EXPECT_EQ(readFile(kept), "kept");
    EXPECT_TRUE(isFolder(scratch.path()));
    // A folder that is gone lists as empty, so an empty result alone does not show that the folder
    // exists.
    EXPECT_TRUE(namesInFolder(tree).empty());
    EXPECT_TRUE(removeTree(tree)) << "nothing to remove";
}

TEST(FileSystem, OpeningBeneathAFolderNeverLeavesItNorGoesThroughALink) {
    const ScratchFolder scratch;
    ASSERT_TRUE(makeFolder(scratch.file("in")));
    writeFile(scratch.file("outside.txt"), "x");
    ASSERT_TRUE(makeSymbolicLink(scratch.file("outside.txt"), scratch.file("in/link.txt")));
    const int folder = openFolder(scratch.file("in"));
    ASSERT_GE(folder, 0);
    const int made = openBeneath(folder, "new.txt", O_WRONLY | O_CREAT | O_NOFOLLOW, 0644);
    EXPECT_GE(made, 0);
    closeDescriptor(made);
    // outside.txt is there and readable, so the -1 comes from leaving the folder and not from a
    // missing file.
    EXPECT_EQ(openBeneath(folder, "../outside.txt", O_RDONLY, 0), -1);
    EXPECT_EQ(errno, EXDEV);
    // Here the name itself lies in the folder; it is the link as last part of the path that
    // O_NOFOLLOW turns into ELOOP.
    EXPECT_EQ(openBeneath(folder, "link.txt", O_RDONLY | O_NOFOLLOW, 0), -1);
    EXPECT_EQ(errno, ELOOP);
    closeDescriptor(folder);

    std::string bytes;
    ASSERT_TRUE(readWholeFile(scratch.file("in/new.txt"), bytes));
    EXPECT_EQ(bytes, "");
    EXPECT_FALSE(readWholeFile(scratch.file("missing"), bytes));
}

}  // namespace
