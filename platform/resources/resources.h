// String tables, dialog templates and menus of a program.
//
// Each program registers its resource set at start (registerResources); the window core creates
// dialogs from its templates by name (names ignore case, as resource names do) and LoadString reads
// its strings by id; the first string table holding an id gives its text.
#pragma once

#include "platform/win/win_types.h"

#include <string>
#include <vector>

struct StringResource {
    UINT id;
    const char* text;
};

struct ControlTemplate {
    int id;
    const char* className;  // "button", "static", "edit", "listbox" or a registered class
    const char* text;
    DWORD style;       // WS_CHILD and WS_VISIBLE are part of the style as written
    int x, y, cx, cy;  // dialog units
};

struct DialogTemplate {
    const char* name;
    const char* caption;
    const char* className;  // nullptr for the standard dialog class
    DWORD style;
    int x, y, cx, cy;      // dialog units
    const char* fontName;  // nullptr for the system font
    int pointSize;
    std::vector<ControlTemplate> controls;
};

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_HELP = 0x4000;  // placed at the right end of the menu bar

struct MenuItemTemplate {
    UINT flags;
    UINT id;  // command id; 0 for a separator or a popup
    const char* text;
    std::vector<MenuItemTemplate> items;  // the items of a popup
};

struct MenuTemplate {
    const char* name;
    std::vector<MenuItemTemplate> items;
};

struct ResourceSet {
    std::vector<std::vector<StringResource>> stringTables;  // looked up in order
    std::vector<const DialogTemplate*> dialogs;
    std::vector<const MenuTemplate*> menus;
};

// Makes the set the program's resources; the set must outlive every use.
void registerResources(const ResourceSet& resources);
const DialogTemplate* findDialogTemplate(const char* name);
const MenuTemplate* findMenuTemplate(const char* name);
// The text of a string id, or nullptr when the id has none.
const char* findString(UINT id);

// Copies at most size - 1 characters of string id into out, terminated; returns the number copied,
// 0 (and an empty out) for an id without text. Nothing is written when size is 0 or less.
int LoadString(HINSTANCE instance, UINT id, char* out, int size);
