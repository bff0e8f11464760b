/*
 * Turns the main window's menu commands and keys into actions. respond() searches the table first
 * and leaves the rest, such as exit and closing, to frame::Window. File Open runs from the file
 * dialog through the base path to LegacyConverter, and the handlers keep no state between
 * messages.
 */
#include "raskovel/converter_window.h"

#include "platform/path/path_name.h"
#include "platform/ui/window_core.h"
#include "raskovel/about_dialog.h"
#include "raskovel/frame/application.h"
#include "raskovel/legacy_converter.h"
#include "resources/raskovel/raskovel_resources.h"

using frame::ResponseKind;

const frame::Response<ConverterWindow> ConverterWindow::responses[4] = {
    {ResponseKind::Command, kCommandFileOpen, &ConverterWindow::chooseAndConvert},
    {ResponseKind::Command, kCommandHelpIndex, &ConverterWindow::showHelpIndex},
    {ResponseKind::Message, WM_KEYDOWN, &ConverterWindow::keyDown},
    {ResponseKind::Command, kCommandHelpAbout, &ConverterWindow::showAbout},
};

std::string dataSetBasePath(const std::string& chosenPath) { return withoutExtension(chosenPath); }

ConverterWindow::ConverterWindow(frame::Application& application)
    : frame::Window(application, nullptr, kConverterCaption) {
    // No window exists yet, so this only stores the name; create() loads the menu later.
    assignMenu(kRaskovelMenuName);
}

bool ConverterWindow::respond(frame::Message& message) {
    return frame::respondFrom(*this, responses, message) || frame::Window::respond(message);
}

void ConverterWindow::chooseAndConvert(frame::Message&) {
    // Zeroed because the dialog reads this buffer as the initial file name; empty means none is
    // preselected.
    char chosen[kChosenNameSize] = {};
    OPENFILENAME record;
    record.lStructSize = sizeof record;
    record.hwndOwner = handle();
    record.hInstance = application().instance();
    record.lpstrFilter = kDataSetFilter;
    record.nFilterIndex = 1;
    record.lpstrFile = chosen;
    record.nMaxFile = sizeof chosen;
    record.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    // Zero covers both Cancel and a failed dialog; either way nothing is converted.
    if (!GetOpenFileName(&record)) {
        return;
    }
    LegacyConverter::convert(dataSetBasePath(chosen), handle());
}

void ConverterWindow::showHelpIndex(frame::Message&) { WinHelp(handle(), kHelpFileName, HELP_INDEX, 0); }

// The table counts every WM_KEYDOWN as answered, so keys other than F1 end here and do not reach
// DefWindowProc.
void ConverterWindow::keyDown(frame::Message& message) {
    if (message.wParam == VK_F1) {
        showHelpIndex(message);
    }
}

void ConverterWindow::showAbout(frame::Message&) {
    // Can live on the stack because execDialog() returns only after the modal dialog has ended.
    AboutDialog about(*this);
    application().execDialog(about);
}
