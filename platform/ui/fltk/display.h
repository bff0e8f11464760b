// The X display under FLTK: opening it, its dots per inch, the sizes of the screen and of the dialog
// font, which grows with the dots per inch, and how owned windows stack on it.
#pragma once

#include <FL/Enumerations.H>

// Opens the display named by DISPLAY and hands it to FLTK; false when DISPLAY is unset or the display
// cannot be opened (FLTK itself would end the process then). The dots per inch are read then: the
// desktop's Xft.dpi setting, else the screen's size in pixels and millimetres. From then on a
// display that goes away ends the program with kDisplayLostExitCode and a message naming it, and a
// request the server refuses (a window another program destroyed) is passed over.
bool openDisplay(const char* programName);

constexpr int kDisplayLostExitCode = 2;

// The factor of the backend's own sizes against 96 dots per inch (1 before openDisplay).
double displayScale();
// A size in pixels at 96 dots per inch, at this display's.
int scaledPixels(int pixelsAt96);

// The dialog font of every control, its size in pixels for this display.
constexpr Fl_Font kDialogFont = FL_HELVETICA;
Fl_Fontsize dialogFontSize();
// The dialog font's size for a window whose dialog base height is baseY pixels: smaller for a
// dialog drawn smaller to fit the screen, else dialogFontSize().
Fl_Fontsize dialogFontSizeFor(double baseY);

struct DisplaySizes {
    int screenWidth;
    int screenHeight;
    double charWidth;  // the dialog font's average character width
    double charHeight;
};
DisplaySizes measureDisplay();

// The dots per inch a desktop's resource text sets (a line "Xft.dpi: N"), or 0.
double dpiFromResources(const char* resources);

class Fl_Window;

// Owned windows on X: a window owned by another stays above it (the window manager's transient-for
// hint, and the map order where no window manager runs), and a window the user must answer takes
// the keyboard when it shows.

// Marks a shown window as owned by owner (nullptr: by no window) and puts it above its owner.
void keepAbove(Fl_Window& window, Fl_Window* owner);
// Gives a shown window the keyboard focus: through the window manager when one runs, else directly.
void giveKeyboard(Fl_Window& window);
// Brings a shown window to the top of the stacking order.
void raiseWindow(Fl_Window& window);

// The frame a window manager put around a shown window, in pixels on each side, as it announces it
// (_NET_FRAME_EXTENTS); false while it has not, or when no window manager runs.
struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};
bool frameExtents(Fl_Window& window, FrameExtents& extents);
// Puts a window's client area at x, y on the screen. A window manager takes the place a framed
// window asks for as its frame's: the window asks for the place less its frame's left and top.
void placeClientAt(Fl_Window& window, int x, int y);
// Once the window manager has framed a window just shown, puts it so (placeClientAt): where it was
// shown may have been taken for the frame's place. Nothing without a window manager.
void settleAt(Fl_Window& window, int x, int y);
