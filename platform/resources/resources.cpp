// The registered resource set of the program and the lookups over it.
#include "platform/resources/resources.h"

#include "platform/text/ascii_text.h"

namespace {

// Points at the caller's set without copying it; while it is null, the lookups find nothing.
const ResourceSet* registered = nullptr;

}  // namespace

// A second call replaces the earlier set as a whole; the two are not merged.
void registerResources(const ResourceSet& resources) { registered = &resources; }

const DialogTemplate* findDialogTemplate(const char* name) {
    if (!registered || !name)
        return nullptr;
    for (const DialogTemplate* dialog : registered->dialogs)
        if (dialog && dialog->name && equalIgnoringAsciiCase(dialog->name, name))
            return dialog;
    return nullptr;
}

const MenuTemplate* findMenuTemplate(const char* name) {
    if (!registered || !name)
        return nullptr;
    for (const MenuTemplate* menu : registered->menus)
        if (menu && menu->name && equalIgnoringAsciiCase(menu->name, name))
            return menu;
    return nullptr;
}

const char* findString(UINT id) {
    if (!registered)
        return nullptr;
    // Tables are scanned in order, so an id in an earlier table hides the same id in a later one.
    for (const auto& table : registered->stringTables)
        for (const StringResource& entry : table)
            if (entry.id == id)
                return entry.text;
    return nullptr;
}

int LoadString(HINSTANCE instance, UINT id, char* out, int size) {
    const char* text = findString(id);
    // An empty text stands in for a null one, since a string_view cannot be built from a null
    // pointer.
    return copyIntoBuffer(text ? text : "", out, size);
}
