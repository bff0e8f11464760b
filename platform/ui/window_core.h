// The window core: windows, window classes, messages, dialogs, menus, focus and the common services
// the programs ask of the windowing platform (message boxes, the Open dialog, the beep, help).
//
// The core owns all state (texts, entries, selections, checks, positions). A backend draws it and
// turns the user's actions into the messages a control would send; the backend is chosen once by
// startUserInterface. Handles are small numbers (1 to 65535), so the low word of a WM_COMMAND lParam
// names the sending control as on the programs' original platform:
//   WM_COMMAND: wParam = control id, lParam = MAKELPARAM(control window, notification code).
//
// Everything runs on the program's one thread.
#pragma once

#include "platform/resources/resources.h"
#include "platform/ui/grid_content.h"
#include "platform/win/win_types.h"

#include <cstdint>
#include <memory>
#include <string>

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);

// How a backend draws windows of a class. The class's window procedure gives the behaviour.
enum class ClassKind {
    Frame,   // a top-level application window
    Dialog,  // a dialog box
    Button,  // push button, check box, radio button, group box (by style)
    Static,  // text, icon or frame (by style)
    Edit,
    ListBox,
    Shade,  // a shaded panel or rule
    Meter,  // a proportion bar showing count / total (SetMeterRange, SetMeterPosition)
    Grid,   // columns of texts under their names, read only (kGridSetContent)
};

struct WNDCLASS {
    const char* className = nullptr;
    WNDPROC proc = nullptr;
    ClassKind kind = ClassKind::Frame;
    HINSTANCE instance = 0;
};

// The built-in classes and their procedures, for registered classes that behave like them.
constexpr const char* kButtonClass = "button";
constexpr const char* kStaticClass = "static";
constexpr const char* kEditClass = "edit";
constexpr const char* kListBoxClass = "listbox";
constexpr const char* kGridClass = "grid";
LRESULT ButtonWindowProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticWindowProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditWindowProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxWindowProc(HWND, UINT, WPARAM, LPARAM);
LRESULT GridWindowProc(HWND, UINT, WPARAM, LPARAM);
LRESULT DialogWindowProc(HWND, UINT, WPARAM, LPARAM);  // the standard dialog class

// ---- start and end ----

class Backend;
// Makes the backend that shows the windows on the display; nullptr when no display can be opened.
using WindowBackendMaker = std::unique_ptr<Backend> (*)(const char* programName);

// Chooses the backend: the script backend when FERNWICK_SCRIPT is set or FERNWICK_UI=script, else
// the window backend the program brings (platform/ui/fltk/window_backend.h) when a display is
// available. Without either it prints that the program needs a display or a script and ends the
// process with code 2. A program that never shows windows (a test) brings none: nullptr.
void startUserInterface(const char* programName, WindowBackendMaker makeWindowBackend);
// Records the program's exit code (the transcript's "exit CODE") and releases the backend. The caller
// returns the code from main.
int finishUserInterface(int exitCode);

// ---- classes and windows ----

ATOM RegisterClass(const WNDCLASS* windowClass);
BOOL UnregisterClass(const char* className, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, const char* className, WNDCLASS* out);

// Placement left to the core (a frame window's position, or its size).
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// Creates a window of a registered class. For a child, menuOrId is its control id. lpParam reaches
// WM_CREATE as lParam.
HWND CreateWindow(const char* className, const char* text, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menuOrId, HINSTANCE instance, void* lpParam);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
HWND GetParent(HWND window);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND window);
LONG GetWindowLong(HWND window, int index);
LONG SetWindowLong(HWND window, int index, LONG value);
std::string GetClassName(HWND window);

BOOL SetWindowText(HWND window, const char* text);
int GetWindowText(HWND window, char* out, int size);
int GetWindowTextLength(HWND window);
BOOL SetDlgItemText(HWND dialog, int id, const char* text);
UINT GetDlgItemText(HWND dialog, int id, char* out, int size);

BOOL ShowWindow(HWND window, int showState);
void UpdateWindow(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
BOOL IsWindowVisible(HWND window);
HWND SetFocus(HWND window);
HWND GetFocus();
HWND GetActiveWindow();
// The state of a key during the user's current key press: the high bit is set while it is down
// (only VK_SHIFT is tracked).
int GetKeyState(int virtualKey);
// The next (or previous) tab-stop control of a dialog after ctl.
HWND GetNextDlgTabItem(HWND dialog, HWND ctl, BOOL previous);

// Rectangles are in pixels of the screen.
BOOL GetWindowRect(HWND window, RECT* out);
BOOL GetClientRect(HWND window, RECT* out);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
int GetSystemMetrics(int index);

// ---- button checks ----

BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);

// ---- meter controls ----

// The messages a meter control takes, each with its value in lParam: the count that means complete,
// and the steps done.
constexpr UINT kMeterSetTotal = WM_USER;
constexpr UINT kMeterSetCount = WM_USER + 2;

// ---- grid controls ----

// Gives a grid control what it shows: lParam points to a GridContent, which the control copies.
constexpr UINT kGridSetContent = WM_USER + 1;

// State of a Meter-kind control, kept for the backend to draw.
void SetMeterRange(HWND control, std::uint32_t total);
void SetMeterPosition(HWND control, std::uint32_t count);

// ---- messages ----

// Mouse messages, as the core's controls take them from the queue: a button is clicked by
// WM_LBUTTONUP; a list box takes WM_LBUTTONDOWN with the entry index in wParam (the core knows no
// entry pixels) and WM_LBUTTONDBLCLK on its selected entry. user_actions.h posts them.
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;

// DM_GETDEFID's high word when the low word is the default button's id.
constexpr WORD DC_HASDEFID = 0x534B;

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Waits for the next message (asking the backend for the user's next action when the queue is
// empty); false for WM_QUIT, whose wParam is the exit code.
BOOL GetMessage(MSG* out, HWND window, UINT first, UINT last);
// Takes a queued message without waiting; false when the queue is empty.
BOOL PeekMessage(MSG* out, HWND window, UINT first, UINT last, UINT remove);
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessage(const MSG* message);
// The dialog keyboard: Enter (the default button), Escape (Cancel), Tab. True when taken.
BOOL IsDialogMessage(HWND dialog, MSG* message);
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---- dialogs ----

// Creates a modeless dialog from the named template; 0 when the template or its class is missing.
// The procedure receives WM_INITDIALOG with lParam = param.
HWND CreateDialogParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc, LPARAM param);
HWND CreateDialog(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc);
// Runs a modal dialog in a nested loop until EndDialog; its result, or -1 when it cannot be created.
int DialogBoxParam(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc, LPARAM param);
int DialogBox(HINSTANCE instance, const char* templateName, HWND owner, DLGPROC proc);
BOOL EndDialog(HWND dialog, int result);

// ---- menus ----

HMENU LoadMenu(HINSTANCE instance, const char* name);
BOOL SetMenu(HWND window, HMENU menu);
HMENU GetMenu(HWND window);

// ---- services ----

// Shows a message box and returns the button pressed (IDOK, IDCANCEL, IDYES, IDNO, ...).
int MessageBox(HWND owner, const char* text, const char* caption, UINT style);
// How many message boxes were shown so far (withheld ones not counted).
std::uint64_t shownMessageCount();
// While one lives, message boxes are not shown, each answered as Escape declines it: so a step that
// only looks ahead (a preview) tells nothing that the step it previews will tell.
class WithheldMessages {
public:
    WithheldMessages();
    ~WithheldMessages();
    WithheldMessages(const WithheldMessages&) = delete;
    WithheldMessages& operator=(const WithheldMessages&) = delete;
};
void MessageBeep(UINT type);
BOOL WinHelp(HWND window, const char* helpFile, UINT command, DWORD data);

// Extended error codes of the common dialogs.
constexpr DWORD CDERR_GENERALCODES = 0x0000;
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD FNERR_SUBCLASSFAILURE = 0x3001;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

struct OPENFILENAME {
    DWORD lStructSize = 0;
    HWND hwndOwner = 0;
    HINSTANCE hInstance = 0;
    const char* lpstrFilter = nullptr;  // pairs of zero-terminated texts, ended by an empty text
    char* lpstrCustomFilter = nullptr;
    DWORD nMaxCustFilter = 0;
    DWORD nFilterIndex = 0;
    char* lpstrFile = nullptr;  // current name in, chosen name out
    DWORD nMaxFile = 0;
    char* lpstrFileTitle = nullptr;
    DWORD nMaxFileTitle = 0;
    const char* lpstrInitialDir = nullptr;
    const char* lpstrTitle = nullptr;
    DWORD Flags = 0;
    WORD nFileOffset = 0;
    WORD nFileExtension = 0;
    const char* lpstrDefExt = nullptr;
};

// Runs the Open dialog with the record's rules (file must exist, create prompt, keep the current
// directory, ...). True when the user chose a file; false on Cancel (CommDlgExtendedError 0) or on
// failure (a nonzero extended error).
BOOL GetOpenFileName(OPENFILENAME* record);
DWORD CommDlgExtendedError();

// ---- the progress meter's notices ----

// The meter dialog tells the core when it is showing with its title and total, and when it closes
// after how many steps; the script backend writes these to the transcript and takes a pending
// "meter-cancel N" line when the meter opens.
void noteMeterOpened(HWND meterDialog, const char* title, std::uint32_t total);
void noteMeterClosed(HWND meterDialog, std::uint32_t steps);
