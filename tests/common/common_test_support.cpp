/*
 * Supplies the texts, the templates and the owner window that the shared services' tests run with.
 * The resources must be registered first, because the owner dialog is created from its template's
 * name, "OWNER".
 */
#include "tests/common/common_test_support.h"

#include "common/messages.h"
#include "platform/ui/window_core.h"
#include "resources/shared/shared_resources.h"

namespace {

// TRUE for WM_INITDIALOG lets the system set the first focus, and FALSE leaves other messages to
// the default handling.
BOOL ownerProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

const DialogTemplate& ownerTemplate() {
    static const DialogTemplate dialog = {"OWNER", "Owner", nullptr, WS_POPUP | WS_CAPTION, 0, 0, 100, 50,
                                          nullptr, 0,       {}};
    return dialog;
}

}  // namespace

void registerTestResources() {
    static const std::vector<StringResource> programTexts = {
        {kTextUnableToLoadLibrary, "Unable to Load Library: %s."},
        {kTextCannotOpenFile, "Cannot Open File: %s."},
        {kTextProgramCaption, "Quillmox"},
        {kTestLibraryNameText, "Bwcc.DLL"},
        {kTestNumberText, "Common Dialog Error# %ld"},
        {kTestQuestionText, "Delete Existing Records in Output File ?"},
    };
    static const ResourceSet set = {
        {programTexts, sharedStringTable()}, {&ownerTemplate(), &meterDialogTemplate()}, {}};
    registerResources(set);
}

HWND createOwnerDialog() { return CreateDialog(1, "OWNER", 0, ownerProc); }
