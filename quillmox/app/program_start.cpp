#include "quillmox/app/program_start.h"

#include "common/messages.h"
#include "platform/library/library.h"
#include "platform/process/previous_instance.h"
#include "platform/ui/window_core.h"
#include "quillmox/app/main_dialog.h"
#include "resources/quillmox/quillmox_string_ids.h"

namespace {

constexpr const char* kProgramName = "quillmox";
constexpr HINSTANCE kQuillmoxInstance = 1;
constexpr UINT kAlreadyRunningStyle = MB_TASKMODAL | MB_ICONEXCLAMATION;

}  // namespace

int runQuillmox(const std::vector<std::string>& names, bool singleCopy) {
    programInstance = kQuillmoxInstance;
    if (singleCopy && !claimSingleInstance(kProgramName)) {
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

    startFromCommandLine(dialog, names);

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
