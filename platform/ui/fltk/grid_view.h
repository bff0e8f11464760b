// The grid control drawn as a table: its column names as the header, its cells below, each column
// as wide as its widest text (within bounds), a marked cell on a coloured ground. It scrolls when
// the grid is larger than its room. It sees FLTK's drawing and so X11's names: it includes none of
// the core's window model.
#pragma once

#include "platform/ui/grid_content.h"

#include <FL/Enumerations.H>
#include <FL/Fl_Table.H>

class GridView : public Fl_Table {
public:
    GridView(int x, int y, int w, int h);
    // Shows the content in the font given.
    void setContent(const GridContent& content, Fl_Font font, Fl_Fontsize size);

protected:
    void draw_cell(TableContext context, int row, int column, int x, int y, int w, int h) override;

private:
    GridContent content_;
    Fl_Font font_ = FL_HELVETICA;
    Fl_Fontsize size_ = FL_NORMAL_SIZE;
};
