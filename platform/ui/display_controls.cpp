// The controls that only hold what they show. The static class: texts, icons and frames, by style; it
// keeps its text and nothing more. Meter-kind controls: the total that means complete and the count
// done so far. The grid class: columns of texts under their names.
#include "platform/ui/window_store.h"

LRESULT StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

void SetMeterRange(HWND control, std::uint32_t total) {
    if (Window* w = editWindow(control)) {
        w->meterTotal = total;
        noteChange(control, Change::Meter);
    }
}

void SetMeterPosition(HWND control, std::uint32_t count) {
    if (Window* w = editWindow(control)) {
        w->meterCount = count;
        noteChange(control, Change::Meter);
    }
}

LRESULT GridWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = editWindow(window);
    if (w == nullptr || message != kGridSetContent) {
        return DefWindowProc(window, message, wParam, lParam);
    }
    const auto* content = reinterpret_cast<const GridContent*>(lParam);
    GridContent given = content != nullptr ? *content : GridContent{};
    if (!(given == w->grid)) {
        w->grid = std::move(given);
        noteChange(window, Change::Entries);
    }
    return 0;
}
