// The control styles the dialog templates of both programs are written with.
#pragma once

#include "platform/win/win_types.h"

constexpr DWORD kChildVisible = WS_CHILD | WS_VISIBLE;
constexpr DWORD kPushButtonStyle = kChildVisible | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kDefaultButtonStyle = kChildVisible | WS_TABSTOP | BS_DEFPUSHBUTTON;
constexpr DWORD kLabelStyle = kChildVisible | SS_LEFT;
constexpr DWORD kCentredLabelStyle = kChildVisible | SS_CENTER;
// A file's name: "&" in it marks no mnemonic, and a name too long for its room is shortened in its
// middle where it is drawn (the text itself stays whole).
constexpr DWORD kFileNameStyle = kLabelStyle | SS_NOPREFIX | SS_PATHELLIPSIS;
constexpr DWORD kFrameStyle = kChildVisible | SS_BLACKFRAME;
constexpr DWORD kShadeStyle = kChildVisible;
// Has no WS_TABSTOP, unlike the check box style, so a template that wants a Tab stop from the
// start adds it.
constexpr DWORD kAutoRadioStyle = kChildVisible | BS_AUTORADIOBUTTON;
constexpr DWORD kAutoCheckStyle = kChildVisible | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kEditStyle = kChildVisible | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
// Without ES_AUTOHSCROLL, which the single-line style has, long lines wrap at the edge.
constexpr DWORD kMultiLineEditStyle =
    kChildVisible | WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL;
constexpr DWORD kListBoxStyle = kChildVisible | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | LBS_NOTIFY;

// Class names of the control library.
constexpr const char* kBorlandDialogClass = "BORDLG";
constexpr const char* kShadeClass = "BorShade";
constexpr const char* kBorlandRadioClass = "BorRadio";
constexpr const char* kBorlandCheckClass = "BorCheck";
