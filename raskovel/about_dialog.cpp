/*
 * Places the About box while it is being initialised. respond() tries the one-entry table first,
 * so WM_INITDIALOG reaches centre() and never the base dialog's own case, while OK, Cancel and
 * closing fall through to frame::Dialog.
 */
#include "raskovel/about_dialog.h"

#include "platform/ui/window_core.h"
#include "resources/raskovel/raskovel_resources.h"

namespace {

constexpr int kCentreBias = 4;  // added before x is cleared to a multiple of 8
constexpr int kAlignMask = ~7;

}  // namespace

const frame::Response<AboutDialog> AboutDialog::responses[1] = {
    {frame::ResponseKind::Message, WM_INITDIALOG, &AboutDialog::centre},
};

RECT aboutPlacement(int screenWidth, int screenHeight, int width, int height) {
    RECT placement;
    // Rounds the centred x to the nearest multiple of 8: screen 1024 and width 301 give 361, plus
    // 4 is 365, cleared to 360.
    placement.left = ((screenWidth - width) / 2 + kCentreBias) & kAlignMask;
    placement.top = (screenHeight - height) / 2;
    placement.right = placement.left + width;
    placement.bottom = placement.top + height;
    return placement;
}

AboutDialog::AboutDialog(frame::Window& parent) : frame::Dialog(parent, kAboutDialogName) {}

bool AboutDialog::respond(frame::Message& message) {
    return frame::respondFrom(*this, responses, message) || frame::Dialog::respond(message);
}

void AboutDialog::centre(frame::Message& message) {
    // The table entry replaces the base response, so setupWindow() and the TRUE result depend on
    // this call.
    initDialog(message);
    RECT outer;
    GetWindowRect(handle(), &outer);
    const RECT placement = aboutPlacement(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                          outer.right - outer.left, outer.bottom - outer.top);
    SetWindowPos(handle(), 0, placement.left, placement.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
}
