// The edit class: one line, or several with CR LF between them; a text limit and a read-only state.
#include "platform/ui/window_store.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kLineBreak = "\r\n";

// The start of each line of a text.
std::vector<std::size_t> lineStarts(const std::string& text) {
    std::vector<std::size_t> starts{0};
    for (std::size_t at = text.find(kLineBreak); at != std::string::npos; at = text.find(kLineBreak, at + 2)) {
        starts.push_back(at + 2);
    }
    return starts;
}

// The line break is not counted. start must not exceed the text's size, or the subtraction would
// wrap around; the values from lineStarts keep to this.
std::size_t lineLength(const std::string& text, std::size_t start) {
    std::size_t end = text.find(kLineBreak, start);
    return (end == std::string::npos ? text.size() : end) - start;
}

}  // namespace

LRESULT EditWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = editWindow(window);
    if (w == nullptr) {
        return 0;
    }
    const bool multiLine = (w->style & ES_MULTILINE) != 0;
    switch (message) {
    case EM_SETSEL: {
        const std::size_t size = w->text.size();
        // The two ends come packed in lParam, 16 bits each, in either order, and are cut to the
        // text's size: for a text of 5 bytes, 0 and 0xFFFF select 0 to 5.
        const std::size_t from = std::min<std::size_t>(LOWORD(static_cast<std::uintptr_t>(lParam)), size);
        const std::size_t to = std::min<std::size_t>(HIWORD(static_cast<std::uintptr_t>(lParam)), size);
        w->selectionStart = std::min(from, to);
        w->selectionEnd = std::max(from, to);
        noteChange(window, Change::Selection);
        return TRUE;
    }
    case EM_GETSEL: return MAKELPARAM(static_cast<WORD>(w->selectionStart), static_cast<WORD>(w->selectionEnd));
    case WM_SETTEXT:
        // New text has nothing selected, the caret at its start.
        w->selectionStart = 0;
        // Cleared before the new text is stored, so offsets cut to the old text's size do not
        // reach past a shorter one.
        w->selectionEnd = 0;
        return DefWindowProc(window, message, wParam, lParam);
    // Only the limit is recorded; text that is already longer stays as it is.
    case EM_LIMITTEXT: w->textLimit = static_cast<int>(wParam); return 0;
    case EM_SETREADONLY:
        // The flag and the style bit are changed together, so both give the same answer.
        w->readOnly = wParam != 0;
        if (w->readOnly) {
            w->style |= ES_READONLY;
        } else {
            w->style &= ~ES_READONLY;
        }
        noteChange(window, Change::Enabled);
        return TRUE;
    case EM_GETLINECOUNT: return multiLine ? static_cast<LRESULT>(lineStarts(w->text).size()) : 1;
    case EM_LINEINDEX: {
        // -1 is the caret's line; the core keeps no caret, so that is the first line.
        const LRESULT line = static_cast<LRESULT>(wParam) == -1 ? 0 : static_cast<LRESULT>(wParam);
        const std::vector<std::size_t> starts = lineStarts(multiLine ? w->text : std::string());
        return line >= 0 && line < static_cast<LRESULT>(starts.size())
                   ? static_cast<LRESULT>(starts[static_cast<std::size_t>(line)])
                   : -1;
    }
    case EM_LINELENGTH: {
        if (!multiLine) {
            return static_cast<LRESULT>(w->text.size());
        }
        // wParam is an offset into the text, not a line number, and the last start at or before it
        // picks the line. In "ab\r\ncde" offset 5 belongs to the line starting at 4, whose length
        // is 3.
        const std::size_t index = static_cast<LRESULT>(wParam) == -1 ? 0 : static_cast<std::size_t>(wParam);
        std::size_t start = 0;
        for (std::size_t s : lineStarts(w->text)) {
            if (s <= index) {
                start = s;
            }
        }
        return static_cast<LRESULT>(lineLength(w->text, start));
    }
    case EM_GETLINE: {
        // The buffer's first word holds its size; the line is copied without a terminator.
        char* buffer = reinterpret_cast<char*>(lParam);
        if (buffer == nullptr) {
            return 0;
        }
        WORD size = 0;
        // Copied bytewise because a char buffer need not be aligned for a WORD, and read before
        // the line is copied, which overwrites it.
        std::memcpy(&size, buffer, sizeof size);
        const std::vector<std::size_t> starts = lineStarts(multiLine ? w->text : std::string());
        if (wParam >= starts.size()) {
            return 0;
        }
        const std::size_t start = multiLine ? starts[wParam] : 0;
        const std::size_t length = multiLine ? lineLength(w->text, start) : w->text.size();
        // A line longer than the buffer is cut. The returned count is the caller's only sign of
        // where the line ends, as no zero follows it.
        const std::size_t n = length < size ? length : size;
        std::memcpy(buffer, w->text.data() + start, n);
        return static_cast<LRESULT>(n);
    }
    default: return DefWindowProc(window, message, wParam, lParam);
    }
}
