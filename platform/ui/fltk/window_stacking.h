// Owned windows on X: a window owned by another stays above it (the window manager's transient-for
// hint, and the map order where no window manager runs), and a window the user must answer takes
// the keyboard when it shows.
#pragma once

class Fl_Window;

// Marks a shown window as owned by owner (nullptr: by no window) and puts it above its owner.
void keepAbove(Fl_Window& window, Fl_Window* owner);
// Gives a shown window the keyboard focus: through the window manager when one runs, else directly.
void giveKeyboard(Fl_Window& window);
// Brings a shown window to the top of the stacking order.
void raiseWindow(Fl_Window& window);
