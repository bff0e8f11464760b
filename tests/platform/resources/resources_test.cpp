/*
 * Checks the lookup of strings, dialogs and menus in the tables handed to registerResources, which
 * the fixture does before each test. Id 9 is in both string tables, which shows that they are
 * searched in order. LoadString answers an empty text (7) and an unknown id (14) alike, while
 * findString gives null for an unknown id.
 */
#include "platform/resources/resources.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr UINT kRunningText = 5001;  // a text longer than the smaller buffers below
const std::vector<StringResource> kMain = {{kRunningText, "Quillmox is already running."}, {7, ""}, {9, "first"}};
const std::vector<StringResource> kShared = {{9, "second"}, {2, "File not found"}};
const DialogTemplate kDialog{"DIALOG_1", "Quillmox", nullptr, 0, 0, 0, 10, 10, nullptr, 0, {}};
const MenuTemplate kMenu{"RASKOVEL", {}};
const ResourceSet kResources{{kMain, kShared}, {&kDialog}, {&kMenu}};

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override { registerResources(kResources); }
};

// The text has 28 characters: size 29 holds it whole, 28 loses the full stop, and 9 leaves
// "Quillmox".
TEST_F(ResourcesTest, LoadStringCopiesAtMostSizeMinusOne) {
    struct {
        UINT id;
        int size;
        const char* expected;
    } cases[] = {
        {kRunningText, 100, "Quillmox is already running."},
        {kRunningText, 29, "Quillmox is already running."},
        {kRunningText, 28, "Quillmox is already running"},
        {kRunningText, 9, "Quillmox"},
        {kRunningText, 1, ""},
        {2, 100, "File not found"},
        {9, 100, "first"},  // the first table holding an id gives its text
        {7, 100, ""},
        {14, 100, ""},
    };
    for (const auto& c : cases) {
        char out[128];
        // The filling lets the check of out[c.size] notice a byte written just past the size
        // given; sizes must stay under 128 for it.
        memset(out, 'x', sizeof out);
        int n = LoadString(0, c.id, out, c.size);
        EXPECT_EQ(n, static_cast<int>(strlen(c.expected))) << c.id << "/" << c.size;
        EXPECT_STREQ(out, c.expected);
        EXPECT_EQ(out[c.size], 'x');  // nothing written past the buffer
    }
    char untouched = 'x';
    EXPECT_EQ(LoadString(0, kRunningText, &untouched, 0), 0);
    EXPECT_EQ(LoadString(0, kRunningText, &untouched, -5), 0);
    EXPECT_EQ(untouched, 'x');
    EXPECT_EQ(LoadString(0, kRunningText, nullptr, 10), 0);
}

TEST_F(ResourcesTest, TemplatesAndStringsAreFoundByName) {
    // Comparing addresses shows that the registered template itself comes back and not a copy.
    EXPECT_EQ(findDialogTemplate("DIALOG_1"), &kDialog);
    EXPECT_EQ(findDialogTemplate("dialog_1"), &kDialog);
    EXPECT_EQ(findDialogTemplate("LINKFIELD"), nullptr);
    EXPECT_EQ(findDialogTemplate(nullptr), nullptr);
    EXPECT_EQ(findMenuTemplate("Raskovel"), &kMenu);
    EXPECT_EQ(findMenuTemplate("OTHER"), nullptr);
    EXPECT_STREQ(findString(2), "File not found");
    EXPECT_EQ(findString(3), nullptr);
}

}  // namespace
