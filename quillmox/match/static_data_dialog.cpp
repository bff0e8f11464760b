#include "quillmox/match/static_data_dialog.h"

#include "platform/ui/procedure_state.h"
#include "platform/ui/window_core.h"

#include <string>

namespace {

// The caller's string, edited while the dialog is open.
class StaticDataEdit : public ProcedureState {
public:
    explicit StaticDataEdit(std::string& edited) : edited_(edited) {}

    void show(HWND dialog) const { SetDlgItemText(dialog, kStaticDataBox, edited_.c_str()); }

    void take(HWND dialog) {
        HWND box = GetDlgItem(dialog, kStaticDataBox);
        std::string typed(static_cast<std::size_t>(GetWindowTextLength(box)) + 1, '\0');
        const int length = GetWindowText(box, typed.data(), static_cast<int>(typed.size()));
        typed.resize(static_cast<std::size_t>(length));
        edited_ = typed;
    }

private:
    std::string& edited_;
};

}  // namespace

BOOL StaticDataDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        makeProcedureState<StaticDataEdit>(dialog, *reinterpret_cast<std::string*>(lParam))->show(dialog);
        return TRUE;
    case WM_COMMAND:
        if (wParam == IDOK) {
            if (StaticDataEdit* edit = stateOf<StaticDataEdit>(dialog))
                edit->take(dialog);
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
