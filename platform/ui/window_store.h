// The window core's own state: every window by handle, the registered classes, the menus and the
// focus. Only the core's modules include this; backends read windows through window_model.h.
#pragma once

#include "platform/ui/backend.h"
#include "platform/ui/window_model.h"

#include <memory>
#include <string>
#include <vector>

constexpr HWND kLastWindowHandle = 65535;
constexpr const char* kDialogClass = "dialog";  // the standard dialog class

// The window of a handle for changing it, or nullptr.
Window* editWindow(HWND handle);
// Takes a new window into the store and gives it the next free handle (0 when all are in use).
HWND storeWindow(std::unique_ptr<Window> window);
// Removes a window from the store (its children are removed separately).
void forgetWindow(HWND handle);
// Every window in the store, in creation order.
std::vector<HWND> allWindows();

// A registered class, found case-insensitively by name.
const WNDCLASS* findClass(const char* className);
// Registers the built-in classes once.
void registerBuiltInClasses();

// Menus loaded by LoadMenu (findMenu is in window_model.h).
HMENU storeMenu(Menu menu);

// Creates a window of a class at a screen rectangle, tells the backend, and sends WM_CREATE with
// lpParam; 0 when the handles are used up or WM_CREATE refuses (-1).
// units, when given, holds the window's dialog base units (a dialog drawn smaller to fit the
// screen, and its controls); otherwise they are the backend's.
HWND makeWindow(const WNDCLASS& windowClass, const char* text, DWORD style, const RECT& rect, HWND parent, HWND owner,
                int id, void* lpParam, const ScreenMetrics* units = nullptr);
// The focus forgets a window that goes away.
void focusWindowGone(HWND window);
// The dialog moves the focus to a control (the first one, Tab, a mnemonic): an edit given the focus
// this way has its whole text selected, so that typing replaces it.
void focusDialogControl(HWND control);

// Records whether Shift is down for the key press being reported (GetKeyState).
void setShiftDown(bool down);

// Makes a backend the active one (the previous one is released), or none: the next use then makes
// the default, an in-memory script session with an empty script.
void replaceBackend(std::unique_ptr<Backend> backend);
// Destroys every window and empties the message queue.
void closeAllWindows();
void clearMessageQueue();

// Frame and caption of a window of this style, with the backend's metrics: the offset of its client
// area from its outer rectangle.
int frameWidthOf(const Window& window);
int captionHeightOf(const Window& window);
// The client area's top left corner on the screen.
void clientOrigin(const Window& window, int* x, int* y);

// True when an ancestor chain of window reaches ancestor (a window counts as its own descendant).
bool isDescendant(HWND window, HWND ancestor);
// The top-level window a window belongs to.
HWND topLevelOf(HWND window);

// Radio buttons (automatic or not), and the controls of a control's group: its siblings from the
// nearest one at or before it with WS_GROUP up to the next one with WS_GROUP.
bool isRadioButton(const Window& control);
std::vector<HWND> groupOf(const Window& control);

// Tells the backend, when there is one, that a window changed.
void noteChange(HWND window, Change what);

// The comparison windows use for class names and list entries: case-insensitive over 8-bit text.
bool equalIgnoringCase(const std::string& a, const std::string& b);
bool startsWithIgnoringCase(const std::string& text, const std::string& prefix);
int compareIgnoringCase(const std::string& a, const std::string& b);
// Upper case of one 8-bit character in the programs' code page (ASCII and Latin-1 letters).
char upperCase(char c);
