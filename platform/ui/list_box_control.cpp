// The list box class: entries (sorted with LBS_SORT), one selection, prefix and exact search
// without regard to case, and the LBN_ notifications of a notifying list.
#include "platform/ui/window_store.h"

#include <cstring>

namespace {

LRESULT count(const Window& w) { return static_cast<LRESULT>(w.entries.size()); }

bool validIndex(const Window& w, WPARAM index) { return index < w.entries.size(); }

LRESULT insertEntry(Window& w, std::size_t index, const char* text) {
    w.entries.insert(w.entries.begin() + static_cast<std::ptrdiff_t>(index), text == nullptr ? "" : text);
    if (w.selection >= static_cast<int>(index)) {
        ++w.selection;
    }
    noteChange(w.handle, Change::Entries);
    return static_cast<LRESULT>(index);
}

std::size_t sortedPlace(const Window& w, const std::string& text) {
    std::size_t index = 0;
    while (index < w.entries.size() && compareIgnoringCase(w.entries[index], text) <= 0) {
        ++index;
    }
    return index;
}

// Searches after entry start (from the first entry when start is -1), around to start itself.
LRESULT findEntry(const Window& w, WPARAM start, const char* text, bool exact) {
    const std::size_t n = w.entries.size();
    const std::string wanted = text == nullptr ? "" : text;
    const std::size_t first = validIndex(w, start) ? start + 1 : 0;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t i = (first + k) % n;
        if (exact ? equalIgnoringCase(w.entries[i], wanted) : startsWithIgnoringCase(w.entries[i], wanted)) {
            return static_cast<LRESULT>(i);
        }
    }
    return LB_ERR;
}

void select(Window& w, int index) {
    if (w.selection != index) {
        w.selection = index;
        noteChange(w.handle, Change::Entries);
    }
}

void notifyParent(const Window& w, WORD code) {
    if ((w.style & LBS_NOTIFY) != 0) {
        SendMessage(w.parent, WM_COMMAND, static_cast<WPARAM>(w.id), MAKELPARAM(static_cast<WORD>(w.handle), code));
    }
}

}  // namespace

LRESULT ListBoxWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = editWindow(window);
    if (w == nullptr) {
        return 0;
    }
    const char* text = reinterpret_cast<const char*>(lParam);
    switch (message) {
    case LB_ADDSTRING:
        return insertEntry(
            *w, (w->style & LBS_SORT) != 0 ? sortedPlace(*w, text == nullptr ? "" : text) : w->entries.size(), text);
    case LB_INSERTSTRING:
        if (static_cast<LRESULT>(wParam) == -1) {
            return insertEntry(*w, w->entries.size(), text);
        }
        return wParam <= w->entries.size() ? insertEntry(*w, wParam, text) : LB_ERR;
    case LB_DELETESTRING:
        if (!validIndex(*w, wParam)) {
            return LB_ERR;
        }
        w->entries.erase(w->entries.begin() + static_cast<std::ptrdiff_t>(wParam));
        if (w->selection == static_cast<int>(wParam)) {
            w->selection = -1;
        } else if (w->selection > static_cast<int>(wParam)) {
            --w->selection;
        }
        noteChange(window, Change::Entries);
        return count(*w);
    case LB_RESETCONTENT:
        w->entries.clear();
        w->selection = -1;
        noteChange(window, Change::Entries);
        return 0;
    case LB_SETCURSEL:
        if (static_cast<LRESULT>(wParam) == -1) {
            select(*w, -1);
            return LB_ERR;
        }
        if (!validIndex(*w, wParam)) {
            return LB_ERR;
        }
        select(*w, static_cast<int>(wParam));
        return static_cast<LRESULT>(wParam);
    case LB_GETCURSEL: return w->selection;
    case LB_GETTEXT:
        if (!validIndex(*w, wParam) || text == nullptr) {
            return LB_ERR;
        }
        std::memcpy(reinterpret_cast<char*>(lParam), w->entries[wParam].c_str(), w->entries[wParam].size() + 1);
        return static_cast<LRESULT>(w->entries[wParam].size());
    case LB_GETTEXTLEN: return validIndex(*w, wParam) ? static_cast<LRESULT>(w->entries[wParam].size()) : LB_ERR;
    case LB_GETCOUNT: return count(*w);
    case LB_FINDSTRING: return findEntry(*w, wParam, text, false);
    case LB_FINDSTRINGEXACT: return findEntry(*w, wParam, text, true);
    case LB_SELECTSTRING: {
        LRESULT found = findEntry(*w, wParam, text, false);
        if (found != LB_ERR) {
            select(*w, static_cast<int>(found));
        }
        return found;
    }
    case WM_LBUTTONDOWN:
        if (w->enabled && validIndex(*w, wParam)) {
            select(*w, static_cast<int>(wParam));
            SetFocus(window);
            notifyParent(*w, LBN_SELCHANGE);
        }
        return 0;
    case WM_LBUTTONDBLCLK:
        if (w->enabled && w->selection >= 0) {
            notifyParent(*w, LBN_DBLCLK);
        }
        return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
    }
}
