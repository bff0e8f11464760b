#include "quillmox/app/file_choice.h"

#include "common/messages.h"
#include "platform/file/open_file.h"
#include "platform/ui/window_core.h"
#include "quillmox/app/main_dialog.h"
#include "resources/quillmox/quillmox_string_ids.h"

#include <strings.h>

#include <vector>

namespace {

bool showAcceptedName(HWND dialog, const char* name, int textId) {
    SetDlgItemText(dialog, textId, name);
    SetFocus(GetNextDlgTabItem(dialog, GetFocus(), FALSE));
    return true;
}

}  // namespace

bool namesDiffer(HWND dialog, const char* name, int otherSideId) {
    std::vector<char> other(kPathBufferSize);
    GetDlgItemText(dialog, otherSideId, other.data(), static_cast<int>(other.size()));
    if (strcasecmp(name, other.data()) == 0) {
        warningMessage(dialog, kTextNamesMustDiffer);
        return false;
    }
    return true;
}

bool acceptInputFile(HWND dialog, const char* name) {
    if (!namesDiffer(dialog, name, kOutputNameText)) {
        return false;
    }
    return showAcceptedName(dialog, name, kInputNameText);
}

bool acceptOutputFile(HWND dialog, const char* name) {
    if (!namesDiffer(dialog, name, kInputNameText)) {
        return false;
    }
    return showAcceptedName(dialog, name, kOutputNameText);
}
