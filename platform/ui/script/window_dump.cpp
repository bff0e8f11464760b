// The dump of the active window for the transcript, and the short description of what shows.
#include "platform/ui/script/script_backend.h"

#include "platform/ui/script/script_text.h"
#include "platform/ui/window_store.h"

namespace {

std::string stateWords(const Window& control) {
    std::string words;
    if (control.kind == ClassKind::Button && control.check == BST_CHECKED) {
        words += " checked";
    }
    if (!control.enabled) {
        words += " disabled";
    }
    if (!control.visible) {
        words += " hidden";
    }
    return words;
}

// A grid's names on one line, then a line for each row; a marked cell has "*" before its text.
std::vector<std::string> gridLines(const Window& grid) {
    std::string names = "grid " + std::to_string(grid.id);
    for (const std::string& column : grid.grid.columns) {
        names += " " + quoteTranscriptText(column);
    }
    std::vector<std::string> lines{names + stateWords(grid)};
    for (const std::vector<GridCell>& row : grid.grid.rows) {
        std::string line = "row";
        for (const GridCell& cell : row) {
            line += std::string(cell.marked ? " *" : " ") + quoteTranscriptText(cell.text);
        }
        lines.push_back(line);
    }
    return lines;
}

std::string controlLine(const Window& control) {
    const std::string id = std::to_string(control.id);
    if (control.kind == ClassKind::ListBox) {
        std::string line = "list " + id + " sel=" + std::to_string(control.selection);
        for (const std::string& entry : control.entries) {
            line += " " + quoteTranscriptText(entry);
        }
        return line + stateWords(control);
    }
    std::string line = "control " + id + " " + control.className + " " + quoteTranscriptText(control.text);
    if (control.kind == ClassKind::Meter) {
        line += " meter=" + std::to_string(control.meterCount) + "/" + std::to_string(control.meterTotal);
    }
    return line + stateWords(control);
}

}  // namespace

std::string describeWindow(HWND window) {
    const Window* w = findWindow(window);
    if (w == nullptr) {
        return "nothing";
    }
    if (!w->templateName.empty()) {
        return "dialog " + w->templateName;
    }
    return "window " + quoteTranscriptText(w->text);
}

std::vector<std::string> dumpWindow(HWND window) {
    const Window* w = findWindow(window);
    if (w == nullptr) {
        return {"window none"};
    }
    const RECT& r = w->rect;
    std::vector<std::string> lines{"window " + quoteTranscriptText(w->text) + " " + std::to_string(r.left) + " " +
                                   std::to_string(r.top) + " " + std::to_string(r.right - r.left) + " " +
                                   std::to_string(r.bottom - r.top)};
    for (HWND child : w->children) {
        const Window& control = *findWindow(child);
        if (control.kind == ClassKind::Grid) {
            const std::vector<std::string> grid = gridLines(control);
            lines.insert(lines.end(), grid.begin(), grid.end());
        } else {
            lines.push_back(controlLine(control));
        }
    }
    return lines;
}
