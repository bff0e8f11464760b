// The registered resource set of the program and the lookups over it.
#include "platform/resources/resources.h"

#include "platform/text/ascii_text.h"

#include <cstring>

namespace {

const ResourceSet* registered = nullptr;

}  // namespace

void registerResources(const ResourceSet& resources) { registered = &resources; }

const DialogTemplate* findDialogTemplate(const char* name) {
    if (!registered || !name) return nullptr;
    for (const DialogTemplate* dialog : registered->dialogs)
        if (dialog && dialog->name && equalIgnoringCase(dialog->name, name)) return dialog;
    return nullptr;
}

const MenuTemplate* findMenuTemplate(const char* name) {
    if (!registered || !name) return nullptr;
    for (const MenuTemplate* menu : registered->menus)
        if (menu && menu->name && equalIgnoringCase(menu->name, name)) return menu;
    return nullptr;
}

const char* findString(UINT id) {
    if (!registered) return nullptr;
    for (const auto& table : registered->stringTables)
        for (const StringResource& entry : table)
            if (entry.id == id) return entry.text;
    return nullptr;
}

int LoadString(HINSTANCE instance, UINT id, char* out, int size) {
    if (!out || size <= 0) return 0;
    const char* text = findString(id);
    std::size_t length = text ? strlen(text) : 0;
    if (length > static_cast<std::size_t>(size - 1)) length = static_cast<std::size_t>(size - 1);
    memcpy(out, text ? text : "", length);
    out[length] = '\0';
    return static_cast<int>(length);
}
