/*
 * Runs a modal dialog and routes its messages to a Dialog object. execute() passes the object as
 * the creation parameter, dialogProc() ties it to the handle on WM_INITDIALOG, and later messages
 * find it through the bindings shared with Window. ok() and cancel() end the dialog, and the value
 * they pass becomes execute()'s result.
 */
#include "raskovel/frame/dialog.h"

#include "platform/ui/window_core.h"
#include "raskovel/frame/application.h"

namespace frame {

Dialog::Dialog(Window& parent, std::string templateName)
    : Window(parent.application(), &parent, ""), templateName_(std::move(templateName)) {}

int Dialog::execute() {
    return DialogBoxParam(application().instance(), templateName_.c_str(), parent()->handle(), dialogProc,
                          reinterpret_cast<LPARAM>(this));
}

void Dialog::endDialog(int result) { EndDialog(handle(), result); }

void Dialog::initDialog(Message& message) {
    setupWindow();
    message.result = TRUE;
}

void Dialog::ok() { endDialog(IDOK); }

void Dialog::cancel() { endDialog(IDCANCEL); }

bool Dialog::respond(Message& message) {
    switch (message.message) {
    case WM_INITDIALOG: initDialog(message); return true;
    case WM_COMMAND:
        if (LOWORD(message.wParam) == IDOK) {
            ok();
            return true;
        }
        if (LOWORD(message.wParam) == IDCANCEL) {
            cancel();
            return true;
        }
        // Other command ids stay unanswered here; a derived dialog handles them in its own table
        // before calling this.
        return false;
    case WM_SYSCOMMAND:
        if ((message.wParam & kSystemCommandMask) == SC_CLOSE) {
            cancel();
            return true;
        }
        return false;
    case WM_CLOSE: cancel(); return true;
    // Unties the handle so that the destructor does not destroy the window again; false leaves the
    // message to the system's handling.
    case WM_DESTROY: attach(0); return false;
    default: return false;
    }
}

BOOL Dialog::dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG && lParam != 0) {
        reinterpret_cast<Dialog*>(lParam)->attach(dialog);
    }
    Window* object = fromHandle(dialog);
    // Messages sent before WM_INITDIALOG have no object yet and get the default handling.
    if (object == nullptr) {
        return FALSE;
    }
    Message received{message, wParam, lParam, TRUE};
    if (!object->respond(received)) {
        return FALSE;
    }
    // For WM_INITDIALOG the value itself matters: TRUE lets the system set the default focus. For
    // other messages TRUE only says "handled".
    return message == WM_INITDIALOG ? static_cast<BOOL>(received.result) : TRUE;
}

}  // namespace frame
