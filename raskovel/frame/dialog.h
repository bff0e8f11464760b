// Modal dialogs of the application framework, created from a named dialog template.
//
// The framework's responses: initialisation calls setupWindow(); OK and Cancel (also Close on the
// system menu) end the dialog with 1 and 2.
#pragma once

#include "raskovel/frame/window.h"

#include <string>

namespace frame {

class Dialog : public Window {
public:
    Dialog(Window& parent, std::string templateName);

    const std::string& templateName() const { return templateName_; }
    // Runs the dialog modally until it ends; its result, or -1 when it cannot be created (the
    // application's execDialog reports that).
    int execute();
    void endDialog(int result);

    bool respond(Message& message) override;

protected:
    // The framework's initialisation; a derived dialog's own response to WM_INITDIALOG calls it first.
    void initDialog(Message& message);
    virtual void ok();
    virtual void cancel();

private:
    static BOOL dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    std::string templateName_;
};

}  // namespace frame
