// Rules of dialogs that the window core and both backends share: dialog units in pixels, and the
// buttons of a message box style. It names nothing of the core's window model, whose names clash with
// X11's, so that a backend drawing with X11 can include it.
#pragma once

#include "platform/win/win_types.h"

#include <vector>

// Dialog units are a quarter of the dialog font's base width and an eighth of its base height.
constexpr int kDialogUnitsPerBaseX = 4;
constexpr int kDialogUnitsPerBaseY = 8;

// Dialog units in pixels, for a font whose base units are baseX and baseY pixels.
int unitsToPixelsX(int units, double baseX);
int unitsToPixelsY(int units, double baseY);

// The buttons of a message box style (its MB_TYPEMASK bits), left to right, as their results (IDOK,
// IDCANCEL, ...).
std::vector<int> messageButtons(UINT style);
// The result that declines a message box of that style, as Escape does: Cancel, or No when there is
// no Cancel, or OK when OK is the only button; 0 when nothing declines it (Abort, Retry, Ignore).
int escapeResult(UINT style);
