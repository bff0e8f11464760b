#include "platform/ui/fltk/grid_view.h"

#include <FL/fl_draw.H>

#include <algorithm>

namespace {

// Room around a cell's text, and the widths a column keeps to, in multiples of the font's size.
constexpr int kCellPadding = 3;
constexpr int kNarrowestColumn = 3;
constexpr int kWidestColumn = 20;
// A marked cell's ground.
constexpr unsigned char kMarkRed = 255;
constexpr unsigned char kMarkGreen = 214;
constexpr unsigned char kMarkBlue = 140;

const GridCell* cellAt(const GridContent& content, int row, int column) {
    if (row < 0 || static_cast<std::size_t>(row) >= content.rows.size())
        return nullptr;
    const std::vector<GridCell>& cells = content.rows[static_cast<std::size_t>(row)];
    return static_cast<std::size_t>(column) < cells.size() ? &cells[static_cast<std::size_t>(column)] : nullptr;
}

}  // namespace

GridView::GridView(int x, int y, int w, int h) : Fl_Table(x, y, w, h) {
    col_header(1);
    row_header(0);
    col_resize(1);
    box(FL_DOWN_FRAME);
    end();
}

void GridView::setContent(const GridContent& content, Fl_Font font, Fl_Fontsize size) {
    content_ = content;
    font_ = font;
    size_ = size;
    fl_font(font_, size_);
    const int lineHeight = fl_height() + 2 * kCellPadding;
    rows(static_cast<int>(content_.rows.size()));
    cols(static_cast<int>(content_.columns.size()));
    row_height_all(lineHeight);
    col_header_height(lineHeight);
    for (int column = 0; column < cols(); ++column) {
        int widest = static_cast<int>(fl_width(content_.columns[static_cast<std::size_t>(column)].c_str()));
        for (int row = 0; row < rows(); ++row) {
            if (const GridCell* cell = cellAt(content_, row, column))
                widest = std::max(widest, static_cast<int>(fl_width(cell->text.c_str())));
        }
        col_width(column, std::clamp(widest + 2 * kCellPadding, kNarrowestColumn * size_, kWidestColumn * size_));
    }
    redraw();
}

void GridView::draw_cell(TableContext context, int row, int column, int x, int y, int w, int h) {
    switch (context) {
    case CONTEXT_STARTPAGE: fl_font(font_, size_); return;
    case CONTEXT_COL_HEADER:
        fl_push_clip(x, y, w, h);
        fl_draw_box(FL_THIN_UP_BOX, x, y, w, h, FL_BACKGROUND_COLOR);
        fl_color(FL_FOREGROUND_COLOR);
        fl_draw(content_.columns[static_cast<std::size_t>(column)].c_str(), x + kCellPadding, y, w - 2 * kCellPadding,
                h, FL_ALIGN_LEFT | FL_ALIGN_CLIP);
        fl_pop_clip();
        return;
    case CONTEXT_CELL: {
        const GridCell* cell = cellAt(content_, row, column);
        const bool marked = cell != nullptr && cell->marked;
        fl_push_clip(x, y, w, h);
        fl_color(marked ? fl_rgb_color(kMarkRed, kMarkGreen, kMarkBlue) : FL_BACKGROUND2_COLOR);
        fl_rectf(x, y, w, h);
        fl_color(FL_LIGHT2);
        fl_rect(x, y, w, h);
        if (cell != nullptr) {
            fl_color(FL_FOREGROUND_COLOR);
            fl_draw(cell->text.c_str(), x + kCellPadding, y, w - 2 * kCellPadding, h, FL_ALIGN_LEFT | FL_ALIGN_CLIP);
        }
        fl_pop_clip();
        return;
    }
    default: return;
    }
}
