#include "quillmox/match/static_data_dialog.h"

#include "platform/ui/window_core.h"

#include <string>

namespace {

// The string being edited while the dialog is open.
std::string* editedText = nullptr;

}  // namespace

BOOL StaticDataDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        editedText = reinterpret_cast<std::string*>(lParam);
        SetDlgItemText(dialog, kStaticDataBox, editedText->c_str());
        return TRUE;
    case WM_COMMAND:
        if (wParam == IDOK) {
            HWND box = GetDlgItem(dialog, kStaticDataBox);
            std::string typed(static_cast<std::size_t>(GetWindowTextLength(box)) + 1, '\0');
            int length = GetWindowText(box, typed.data(), static_cast<int>(typed.size()));
            typed.resize(static_cast<std::size_t>(length));
            *editedText = typed;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (wParam == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}
