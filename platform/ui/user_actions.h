// What a user does, as a backend reports it to the window core. Each action sends what the control
// would send on the programs' original platform (WM_COMMAND with the control's notification,
// WM_SYSCOMMAND, WM_KEYDOWN), through the message queue where that platform queues it.
#pragma once

#include "platform/ui/window_core.h"

#include <string>

// Clicks a push button, check box or radio button; its check state changes as its style does
// (automatic check boxes toggle, automatic radio buttons take the check from their group).
void userClick(HWND control);
// Selects entry index of a list box (LBN_SELCHANGE for a notifying list).
void userSelect(HWND listBox, int index);
// Double-clicks the selected entry of a list box (LBN_DBLCLK for a notifying list).
void userDoubleClick(HWND listBox);
// Replaces the text of an edit control; its limit and upper-case style apply (EN_CHANGE).
void userType(HWND edit, const std::string& text);
// Chooses menu command id of a window.
void userMenu(HWND window, UINT id);
// Presses a key in a window (Enter, Escape and Tab through the dialog keyboard of a dialog).
void userKey(HWND window, WPARAM virtualKey, bool shift);
// Presses the mnemonic letter of a static text in a dialog ("&Name:"): the focus moves to the next
// tab stop after it, as the dialog moves it. False when no static text of the dialog has it.
bool userMnemonic(HWND dialog, char letter);
// Chooses Close on a window's system menu.
void userClose(HWND window);
