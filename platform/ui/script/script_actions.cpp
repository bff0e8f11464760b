// The script lines that stand for the user's actions in the active window.
#include "platform/ui/script/script_backend.h"

#include "platform/ui/user_actions.h"
#include "platform/ui/window_store.h"

#include <cstdint>
#include <cstdlib>

namespace {

struct KeyName {
    const char* name;
    WPARAM key;
};
constexpr KeyName kKeys[] = {
    {"Enter", VK_RETURN},  {"Escape", VK_ESCAPE}, {"Tab", VK_TAB},     {"Space", VK_SPACE}, {"Backspace", VK_BACK},
    {"Delete", VK_DELETE}, {"Left", VK_LEFT},     {"Up", VK_UP},       {"Right", VK_RIGHT}, {"Down", VK_DOWN},
    {"Home", VK_HOME},     {"End", VK_END},       {"F1", VK_F1},       {"F2", VK_F1 + 1},   {"F3", VK_F1 + 2},
    {"F4", VK_F1 + 3},     {"F5", VK_F1 + 4},     {"F6", VK_F1 + 5},   {"F7", VK_F1 + 6},   {"F8", VK_F1 + 7},
    {"F9", VK_F1 + 8},     {"F10", VK_F1 + 9},    {"F11", VK_F1 + 10}, {"F12", VK_F1 + 11},
};

bool parseId(const std::string& word, int* id) {
    char* end = nullptr;
    long value = std::strtol(word.c_str(), &end, 10);
    // An id is a 16-bit word, written signed or not.
    if (word.empty() || *end != '\0' || value < INT16_MIN || value > UINT16_MAX) {
        return false;
    }
    *id = static_cast<int>(value);
    return true;
}

bool menuHas(const std::vector<MenuItem>& items, UINT id) {
    for (const MenuItem& item : items) {
        if (((item.flags & (MF_POPUP | MF_SEPARATOR)) == 0 && item.id == id) || menuHas(item.items, id)) {
            return true;
        }
    }
    return false;
}

// The control of the active window a line names, usable by the user and of the kind the line needs.
const Window* controlFor(HWND active, const std::vector<std::string>& words, ClassKind kind, std::string* reason) {
    int id = 0;
    if (!parseId(words[1], &id)) {
        *reason = "not a control id";
        return nullptr;
    }
    const Window* control = findWindow(GetDlgItem(active, id));
    if (control == nullptr) {
        *reason = "no control " + words[1];
    } else if (control->kind != kind) {
        *reason = "control " + words[1] + " is a " + control->className;
    } else if (!control->visible || !control->enabled) {
        *reason = "control " + words[1] + (control->visible ? " is disabled" : " is hidden");
    } else {
        return control;
    }
    return nullptr;
}

}  // namespace

bool ScriptBackend::perform(const ScriptLine& line, std::string* reason) {
    const std::vector<std::string>& words = line.words;
    const std::string& verb = words[0];
    const std::size_t n = words.size();
    const HWND active = GetActiveWindow();
    if (active == 0) {
        *reason = "no window is showing";
        return false;
    }
    if (verb == "click" && n == 2) {
        const Window* button = controlFor(active, words, ClassKind::Button, reason);
        if (button != nullptr && (button->style & BS_TYPEMASK) == BS_GROUPBOX) {
            *reason = "control " + words[1] + " is a group box";
            return false;
        }
        if (button != nullptr) {
            userClick(button->handle);
        }
        return button != nullptr;
    }
    if (verb == "select" && n == 3) {
        const Window* list = controlFor(active, words, ClassKind::ListBox, reason);
        if (list == nullptr) {
            return false;
        }
        for (std::size_t i = 0; i < list->entries.size(); ++i) {
            if (list->entries[i] == words[2]) {
                userSelect(list->handle, static_cast<int>(i));
                return true;
            }
        }
        *reason = "list " + words[1] + " has no such entry";
        return false;
    }
    if (verb == "dblclick" && n == 2) {
        const Window* list = controlFor(active, words, ClassKind::ListBox, reason);
        if (list != nullptr && list->selection < 0) {
            *reason = "list " + words[1] + " has no selection";
            return false;
        }
        if (list != nullptr) {
            userDoubleClick(list->handle);
        }
        return list != nullptr;
    }
    if (verb == "type" && n == 3) {
        const Window* edit = controlFor(active, words, ClassKind::Edit, reason);
        if (edit != nullptr && edit->readOnly) {
            *reason = "control " + words[1] + " is read-only";
            return false;
        }
        if (edit != nullptr) {
            userType(edit->handle, words[2]);
        }
        return edit != nullptr;
    }
    if (verb == "menu" && n == 2) {
        int id = 0;
        const Menu* menu = findMenu(GetMenu(active));
        if (!parseId(words[1], &id) || menu == nullptr || !menuHas(menu->items, static_cast<UINT>(id))) {
            *reason = "no menu command " + words[1];
            return false;
        }
        userMenu(active, static_cast<UINT>(id));
        return true;
    }
    if (verb == "key" && (n == 2 || (n == 3 && words[2] == "shift"))) {
        for (const KeyName& key : kKeys) {
            if (equalIgnoringCase(words[1], key.name)) {
                userKey(active, key.key, n == 3);
                return true;
            }
        }
        *reason = "unknown key " + words[1];
        return false;
    }
    if (verb == "close" && n == 1) {
        if ((findWindow(active)->style & WS_SYSMENU) == 0) {
            *reason = "the window has no system menu";
            return false;
        }
        userClose(active);
        return true;
    }
    *reason = "the program waits for the user";
    return false;
}
