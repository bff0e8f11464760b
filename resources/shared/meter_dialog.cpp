// The progress meter's dialog: a proportion bar, two hidden texts holding the meter record's
// address, and Cancel.
#include "resources/shared/shared_resources.h"

#include "platform/ui/window_core.h"

const DialogTemplate& meterDialogTemplate() {
    static const DialogTemplate dialog = {
        "METER_DIALOG", "", nullptr, WS_POPUP | WS_CAPTION | DS_SETFONT | DS_SYSMODAL, 49, 25, 142, 92,
        "MS Sans Serif", 14,
        {
            {200, "Zorbeam", "Zorbeam", WS_CHILD | WS_VISIBLE | WS_BORDER, 20, 33, 105, 12},
            {201, kStaticClass, "", WS_CHILD | SS_LEFT, 37, 13, 16, 8},
            {202, kStaticClass, "", WS_CHILD | SS_LEFT, 85, 12, 16, 8},
            {2, kButtonClass, "&Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 59, 60, 30, 14},
        }};
    return dialog;
}
