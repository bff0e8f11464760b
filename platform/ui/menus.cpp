// Menus loaded from the program's menu templates and attached to frame windows.
#include "platform/ui/window_store.h"

namespace {

std::vector<MenuItem> itemsOf(const std::vector<MenuItemTemplate>& templates) {
    std::vector<MenuItem> items;
    items.reserve(templates.size());
    for (const MenuItemTemplate& t : templates) {
        items.push_back(MenuItem{t.flags, t.id, t.text == nullptr ? "" : t.text, itemsOf(t.items)});
    }
    return items;
}

}  // namespace

HMENU LoadMenu(HINSTANCE instance, const char* name) {
    const MenuTemplate* menuTemplate = name == nullptr ? nullptr : findMenuTemplate(name);
    if (menuTemplate == nullptr) {
        return 0;
    }
    return storeMenu(Menu{0, itemsOf(menuTemplate->items)});
}

BOOL SetMenu(HWND window, HMENU menu) {
    Window* w = editWindow(window);
    if (w == nullptr || w->parent != 0 || (menu != 0 && findMenu(menu) == nullptr)) {
        return FALSE;
    }
    w->menu = menu;
    noteChange(window, Change::Menu);
    return TRUE;
}

HMENU GetMenu(HWND window) {
    const Window* w = findWindow(window);
    return w == nullptr ? 0 : w->menu;
}
