// What a grid control shows: columns under their names, a row of cells each, a cell marked where
// it calls for the user's eye. It names nothing of the window model, so that the window backend's
// drawing code can take it.
#pragma once

#include <string>
#include <vector>

struct GridCell {
    std::string text;
    bool marked = false;
};

struct GridContent {
    std::vector<std::string> columns;
    std::vector<std::vector<GridCell>> rows;  // a row may have fewer cells than there are columns

    bool operator==(const GridContent& other) const;
};

inline bool operator==(const GridCell& a, const GridCell& b) { return a.text == b.text && a.marked == b.marked; }
inline bool GridContent::operator==(const GridContent& other) const {
    return columns == other.columns && rows == other.rows;
}
