#include "quillmox/app/main_dialog.h"

#include "common/messages.h"
#include "platform/file/open_file.h"
#include "platform/ui/window_core.h"
#include "quillmox/app/input_preview.h"
#include "quillmox/file_choice/file_choice.h"
#include "quillmox/match/match_fields_dialog.h"
#include "resources/quillmox/quillmox_string_ids.h"

#include <string>
#include <vector>

namespace {

constexpr LPARAM kSentByControl = 1;  // a posted command counts as sent by a control

// The name shown in a text of the main dialog.
std::vector<char> shownName(HWND dialog, int textId) {
    std::vector<char> name(kPathBufferSize);
    GetDlgItemText(dialog, textId, name.data(), static_cast<int>(name.size()));
    return name;
}

}  // namespace

BOOL MainDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        if (SideLayouts* layouts = sideLayouts(dialog))
            layouts->outputPreview = previewOfInput;
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(static_cast<std::uintptr_t>(lParam)) == 0) {
            return FALSE;
        }
        switch (wParam) {
        case kInputFileButton: chooseInputFile(dialog); return TRUE;
        case kOutputFileButton: chooseOutputFile(dialog); return TRUE;
        case kMatchFieldsButton:
            if (startMatchFields(dialog)) {
                PostQuitMessage(kExitTransferDone);
            }
            return TRUE;
        case kExitButton: PostQuitMessage(kExitCancelled); return TRUE;
        default: return FALSE;
        }
    case WM_SYSCOMMAND:
        if ((wParam & kSystemCommandMask) == SC_CLOSE) {
            PostQuitMessage(kExitCancelled);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

bool parseCommandLine(HWND dialog, const std::vector<std::string>& words) {
    const std::string input = words.size() > 0 ? words[0] : std::string();
    const std::string output = words.size() > 1 ? words[1] : std::string();
    SetDlgItemText(dialog, kInputNameText, input.c_str());
    if (!acceptInputFile(dialog, input.c_str())) {
        return false;
    }
    SetDlgItemText(dialog, kOutputNameText, output.c_str());
    return acceptOutputFile(dialog, output.c_str());
}

void startFromCommandLine(HWND dialog, const std::vector<std::string>& names) {
    int firstStep = kInputFileButton;
    if (names.size() == 1) {
        SetDlgItemText(dialog, kInputNameText, names[0].c_str());
        if (!acceptInputFile(dialog, names[0].c_str()))
            return;
        firstStep = kOutputFileButton;
    } else if (!names.empty()) {
        if (!parseCommandLine(dialog, names))
            return;
        firstStep = kMatchFieldsButton;
    }
    PostMessage(dialog, WM_COMMAND, static_cast<WPARAM>(firstStep), kSentByControl);
}

bool startMatchFields(HWND dialog) {
    const std::vector<char> inputName = shownName(dialog, kInputNameText);
    if (inputName[0] == '\0') {
        warningMessage(dialog, kTextInputFileMissing);
        return false;
    }
    const std::vector<char> outputName = shownName(dialog, kOutputNameText);
    if (outputName[0] == '\0') {
        warningMessage(dialog, kTextOutputFileMissing);
        return false;
    }
    // A name refused on the command line stays shown; the same file on both sides is never run.
    if (!namesDiffer(dialog, inputName.data(), kOutputNameText)) {
        return false;
    }
    std::string library;
    if (!driverForFile(dialog, outputName.data(), library) && !textOutputWritable(dialog, outputName.data())) {
        return false;
    }
    SideLayouts* layouts = sideLayouts(dialog);
    if (layouts == nullptr)
        return false;
    // The output table's key files are kept up to date with the records the transfer appends.
    MatchFieldsRequest request{inputName.data(),
                               layouts->input,
                               outputName.data(),
                               layouts->output,
                               true,
                               layouts->outputWrittenAsNew ? TextOutputFields::FromInput : TextOutputFields::Kept};
    const bool done = DialogBoxParam(programInstance, kMatchFieldsTemplate, dialog, MatchFieldsDialog,
                                     reinterpret_cast<LPARAM>(&request)) == IDOK;
    // A run that ended well or carried records keeps the output's files; otherwise what was made for
    // a new output goes with the main dialog, or when another output is chosen.
    if (done || request.reachedRecords)
        layouts->keepOutputFiles();
    return done;
}
