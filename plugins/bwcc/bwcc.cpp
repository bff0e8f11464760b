// The Borland custom-control library stand-in: loading it registers the dialog class BORDLG, the
// shaded panel BorShade and the button classes BorRadio and BorCheck, which behave as the core's
// dialog and button classes (a shade keeps a text as a static does). The procedures are the core's,
// so a window of these classes stays sound after the library is gone. Unloading removes the classes.
#include "platform/ui/window_core.h"
#include "platform/version/version_info.h"

FERNWICK_VERSION_BLOCK(1, 3, 0, 0);

namespace {

HINSTANCE self = 0;

const WNDCLASS kClasses[] = {
    {"BORDLG", DialogWindowProc, ClassKind::Dialog, 0},
    {"BorShade", StaticWindowProc, ClassKind::Shade, 0},
    {"BorRadio", ButtonWindowProc, ClassKind::Button, 0},
    {"BorCheck", ButtonWindowProc, ClassKind::Button, 0},
};

__attribute__((destructor)) void unregisterClasses() {
    if (self == 0) {
        return;
    }
    for (const WNDCLASS& windowClass : kClasses) {
        UnregisterClass(windowClass.className, self);
    }
}

}  // namespace

extern "C" int LibMain(HINSTANCE instance) {
    self = instance;
    for (WNDCLASS windowClass : kClasses) {
        windowClass.instance = instance;
        if (RegisterClass(&windowClass) == 0) {
            unregisterClasses();
            self = 0;
            return 0;
        }
    }
    return 1;
}
