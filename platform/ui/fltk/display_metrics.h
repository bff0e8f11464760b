// Opening the X display for FLTK, and the sizes of the screen and of the dialog font.
#pragma once

// Opens the display named by DISPLAY and hands it to FLTK; false when DISPLAY is unset or the display
// cannot be opened (FLTK itself would end the process then).
bool openDisplay();

struct DisplaySizes {
    int screenWidth;
    int screenHeight;
    int charWidth;  // the dialog font's average character width
    int charHeight;
};
DisplaySizes measureDisplay();
