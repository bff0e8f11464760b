#include "tests/common/common_test_support.h"

#include "platform/ui/window_core.h"
#include "resources/shared/shared_resources.h"

namespace {

BOOL ownerProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

const DialogTemplate& ownerTemplate() {
    static const DialogTemplate dialog = {"OWNER", "Owner", nullptr, WS_POPUP | WS_CAPTION, 0, 0, 100, 50,
                                          nullptr, 0,       {}};
    return dialog;
}

}  // namespace

void registerTestResources() {
    static const std::vector<StringResource> programTexts = {
        {5002, "Unable to Load Library: %s."},
        {5006, "Cannot Open File: %s."},
        {5007, "Quillmox"},
        {5008, "Bwcc.DLL"},
        {1002, "Common Dialog Error# %ld"},
        {5023, "Delete Existing Records in Output File ?"},
    };
    static const ResourceSet set = {
        {programTexts, sharedStringTable()}, {&ownerTemplate(), &meterDialogTemplate()}, {}};
    registerResources(set);
}

HWND createOwnerDialog() { return CreateDialog(1, "OWNER", 0, ownerProc); }
