// The FLTK widget of a child window: made for its kind and style, kept in step with the core's
// state, and reporting what the user does to it.
#pragma once

#include "platform/ui/backend.h"

class Fl_Widget;

// Makes the widget of control inside the current FLTK group, at x, y (relative to the window).
Fl_Widget* makeControlWidget(const Window& control, int x, int y);
// Brings the widget up to date with the core's state of its control.
void syncControlWidget(Fl_Widget& widget, const Window& control, Change what);
