// The state the window core keeps for each window, as the backends read it to draw.
// Only the core changes it; a backend reads it and reports the user's actions through
// platform/ui/user_actions.h.
#pragma once

#include "platform/ui/window_core.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct MenuItem {
    UINT flags = 0;  // MF_STRING, MF_SEPARATOR, MF_POPUP, MF_HELP
    UINT id = 0;
    std::string text;
    std::vector<MenuItem> items;
};

struct Menu {
    HMENU handle = 0;
    std::vector<MenuItem> items;
};

// What a window's procedure keeps while the window exists (a dialog's state, made when it
// initialises): the window owns it, and it goes right after the window's WM_DESTROY.
class ProcedureState {
public:
    virtual ~ProcedureState() = default;
};

struct Window {
    HWND handle = 0;
    std::string className;
    ClassKind kind = ClassKind::Frame;
    WNDPROC proc = nullptr;
    DLGPROC dialogProc = nullptr;  // dialogs only
    HWND parent = 0;               // children: the dialog or window they belong to
    HWND owner = 0;                // top-level windows: their owner
    int id = 0;                    // control id of a child
    DWORD style = 0;
    std::string text;  // caption or control text; a multi-line edit holds CR LF between lines
    RECT rect;         // screen pixels
    bool visible = false;
    bool enabled = true;
    HMENU menu = 0;

    // Dialogs.
    std::string templateName;
    bool ended = false;
    int result = 0;
    int defaultId = IDOK;
    double dialogBaseX = 0;  // pixels per 4 horizontal dialog units
    double dialogBaseY = 0;  // pixels per 8 vertical dialog units

    // Buttons.
    UINT check = BST_UNCHECKED;

    // Edits.
    int textLimit = 0;  // 0: no limit
    bool readOnly = false;
    std::size_t selectionStart = 0;  // the selected bytes of the text, start <= end <= its size
    std::size_t selectionEnd = 0;

    // List boxes.
    std::vector<std::string> entries;
    int selection = -1;

    // Meters.
    std::uint32_t meterTotal = 0;
    std::uint32_t meterCount = 0;

    // Grids.
    GridContent grid;

    std::vector<HWND> children;  // in creation (tab) order

    std::unique_ptr<ProcedureState> state;
};

// The window of a handle, or nullptr.
const Window* findWindow(HWND handle);
// A menu loaded by LoadMenu, or nullptr.
const Menu* findMenu(HMENU handle);
// Every top-level window, in creation order.
std::vector<HWND> topLevelWindows();
// The client area's top left corner on the screen: inside the frame and caption of a top-level
// window; a child's is its own top left corner.
void clientOrigin(const Window& window, int* x, int* y);
// Whether a top-level window takes the user's input now: it is visible and enabled (a modal dialog
// disables its owner while it runs), and no system-modal window (DS_SYSMODAL) newer than it shows.
// A system-modal window takes the input from every window of the program that was there before it.
bool takesUserInput(HWND topLevel);
// The top-level window the user's input belongs to: the newest one that takes it, or 0.
HWND userInputWindow();
