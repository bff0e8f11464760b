// Quillmox's entry routine: one copy at a time, the control library, the main dialog and its
// message loop.
#include "common/messages.h"
#include "platform/library/library.h"
#include "platform/process/previous_instance.h"
#include "platform/resources/resources.h"
#include "platform/ui/window_core.h"
#include "quillmox/app/main_dialog.h"
#include "resources/quillmox/quillmox_resources.h"
#include "resources/quillmox/quillmox_string_ids.h"

#include <string>
#include <vector>

namespace {

constexpr const char* kProgramName = "quillmox";
constexpr HINSTANCE kQuillmoxInstance = 1;
constexpr UINT kAlreadyRunningStyle = MB_TASKMODAL | MB_ICONEXCLAMATION;
constexpr LPARAM kSentByControl = 1;

int runQuillmox(const std::vector<std::string>& commandLine) {
    programInstance = kQuillmoxInstance;
    if (!claimSingleInstance(kProgramName)) {
        captionedMessage(0, kTextAlreadyRunning, kTextProgramCaption, kAlreadyRunningStyle);
        return kExitCancelled;
    }
    HINSTANCE controls = loadNamedLibrary(kTextControlLibrary);
    if (checkLibraryLoaded(controls, kTextControlLibrary)) {
        return kExitCancelled;
    }
    HWND dialog = CreateDialog(programInstance, kMainDialogTemplate, 0, MainDialog);
    if (dialog == 0) {
        FreeLibrary(controls);
        return kExitCancelled;
    }
    ShowWindow(dialog, SW_SHOWNORMAL);
    UpdateWindow(dialog);

    if (commandLine.empty()) {
        PostMessage(dialog, WM_COMMAND, kInputFileButton, kSentByControl);
    } else if (parseCommandLine(dialog, commandLine)) {
        PostMessage(dialog, WM_COMMAND, kMatchFieldsButton, kSentByControl);
    }

    MSG message;
    while (GetMessage(&message, 0, 0, 0)) {
        if (!IsDialogMessage(dialog, &message)) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
    }
    DestroyWindow(dialog);
    FreeLibrary(controls);
    return static_cast<int>(message.wParam);
}

}  // namespace

int main(int argc, char** argv) {
    registerResources(quillmoxResources());
    startUserInterface(kProgramName);
    std::vector<std::string> commandLine(argv + 1, argv + argc);
    return finishUserInterface(runQuillmox(commandLine));
}
