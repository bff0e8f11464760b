// Pieces of the shell that the scenarios cannot vary: the About box's placement and the data set's
// base path.
#include "raskovel/about_dialog.h"
#include "raskovel/converter_window.h"

#include <gtest/gtest.h>

namespace {

TEST(AboutPlacement, CentresWithXOnAMultipleOfEight) {
    struct Case {
        int screenWidth, screenHeight, width, height, x, y;
    };
    // In the last case (1024 - 345) / 2 = 339, + 4 = 343, cleared to 336. The top edge is only
    // halved, with the fraction dropped: (480 - 201) / 2 = 139.
    const Case cases[] = {
        {640, 480, 345, 200, 144, 140},  // (640 - 345) / 2 = 147, + 4 = 151, cleared to 144
        {640, 480, 344, 201, 152, 139},  // 148 + 4 = 152 stays
        {1024, 768, 345, 200, 336, 284},
    };
    for (const Case& c : cases) {
        const RECT placed = aboutPlacement(c.screenWidth, c.screenHeight, c.width, c.height);
        EXPECT_EQ(placed.left, c.x) << c.screenWidth << " " << c.width;
        EXPECT_EQ(placed.top, c.y) << c.screenHeight << " " << c.height;
        // Moving the left edge to a multiple of eight must carry the right edge along, or the box
        // would change width.
        EXPECT_EQ(placed.right - placed.left, c.width);
    }
}

// Only the last dot after the last slash starts an extension: SALES.X.DB keeps .X, and the dot in
// data.old is left alone.
TEST(DataSetBasePath, DropsOnlyTheFileNamesExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"/data/SALES.DB", "/data/SALES"},
        {"SALES.DB", "SALES"},
        {"/data.old/SALES", "/data.old/SALES"},
        {"/data/SALES.X.DB", "/data/SALES.X"},
    };
    for (const auto& [chosen, base] : cases) {
        EXPECT_EQ(dataSetBasePath(chosen), base);
    }
}

}  // namespace
