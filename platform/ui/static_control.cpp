// The static class: texts, icons and frames, by style. It keeps its text and nothing more.
#include "platform/ui/window_store.h"

LRESULT StaticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(window, message, wParam, lParam);
}
