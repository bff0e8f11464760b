// Test templates and the recording dialog procedure.
#include "ui_test_support.h"

#include "platform/ui/script/script_session.h"

// recordingDialog fills these globals and the tests read them. Nested dialogs write to the same
// ones, so entries of several dialogs can stand mixed in order of arrival; Command::dialog tells
// them apart.
std::vector<Command> commands;
LPARAM initParam = 0;
// Written at WM_INITDIALOG and not reset by SetUp, so it says something about a test only once
// that test has started a dialog.
bool ownerEnabledAtInit = false;
std::vector<std::string> destroyed;

namespace {

constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kControl = WS_CHILD | WS_VISIBLE;

// Order matters among the controls: the radio group runs from the WS_GROUP button to the next
// control with WS_GROUP, the check box. The list classes are spelled "listbox" and "LISTBOX", so
// the template also needs class names to be found in either case.
const DialogTemplate kTestDialog{
    "TEST_DIALOG",
    "Test",
    nullptr,
    kDialogStyle,
    10,
    20,
    196,
    100,
    nullptr,
    0,
    {
        {IDOK, "button", "&OK", kControl | WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 80, 40, 14},
        {IDCANCEL, "button", "&Cancel", kControl | WS_TABSTOP, 60, 80, 40, 14},
        {kUpperEditId, "edit", "", kControl | WS_TABSTOP | ES_UPPERCASE, 10, 10, 60, 12},
        {kLinesEditId, "edit", "", kControl | WS_TABSTOP | ES_MULTILINE, 10, 24, 60, 30},
        {kListId, "listbox", "", kControl | WS_TABSTOP | LBS_NOTIFY, 80, 10, 50, 40},
        {kSortedListId, "LISTBOX", "", kControl | LBS_SORT, 80, 50, 50, 20},
        {kRadioFirstId, "button", "One", kControl | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 140, 10, 40, 10},
        {kRadioFirstId + 1, "button", "Two", kControl | BS_AUTORADIOBUTTON, 140, 20, 40, 10},
        {kRadioFirstId + 2, "button", "Three", kControl | BS_AUTORADIOBUTTON, 140, 30, 40, 10},
        {kCheckId, "button", "Check", kControl | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX, 140, 40, 40, 10},
        {kLabelId, "static", "Label \"quoted\"", kControl | SS_LEFT, 140, 50, 40, 8},
        {kNestedButtonId, "button", "Nested", kControl, 110, 80, 40, 14},
    }};

// Both the dialog's class and some of its controls' classes come from the control library, so
// creating it fails until that library is loaded. WS_GROUP on the check box ends the radio group
// of 301 and 302.
const DialogTemplate kBorlandControls{
    "BOR_CONTROLS",
    "Borland",
    "BorDLG",
    kDialogStyle,
    0,
    0,
    100,
    60,
    nullptr,
    0,
    {
        {IDOK, "button", "OK", kControl | BS_DEFPUSHBUTTON, 10, 40, 30, 14},
        {IDCANCEL, "button", "Cancel", kControl, 50, 40, 30, 14},
        {kBorRadioFirstId, "BorRadio", "A", kControl | WS_GROUP | BS_AUTORADIOBUTTON, 10, 10, 30, 10},
        {kBorRadioFirstId + 1, "BorRadio", "B", kControl | BS_AUTORADIOBUTTON, 10, 20, 30, 10},
        {kBorCheckId, "BorCheck", "C", kControl | WS_GROUP | BS_AUTOCHECKBOX, 50, 10, 30, 10},
        {kBorShadeId, "BorShade", "", kControl, 0, 30, 100, 2},
    }};

// Two templates for failed creation: here the dialog's own class is unknown and there are no
// controls, while in the next one the dialog has the default class and its only control has an
// unknown one.
const DialogTemplate kMissingClassDialog{"NO_CLASS", "x", "NOSUCHCLASS", kDialogStyle, 0, 0, 10, 10, nullptr, 0, {}};
const DialogTemplate kMissingControlDialog{"NO_CONTROL_CLASS",
                                           "x",
                                           nullptr,
                                           kDialogStyle,
                                           0,
                                           0,
                                           10,
                                           10,
                                           nullptr,
                                           0,
                                           {{5, "NoSuchControl", "", kControl, 0, 0, 5, 5}}};

// Cancel is the only button, so through recordingDialog a click ends this dialog with IDCANCEL.
const DialogTemplate kMeterDialog{"TEST_METER",
                                  "",
                                  nullptr,
                                  WS_POPUP | WS_CAPTION | DS_SYSMODAL,
                                  49,
                                  25,
                                  142,
                                  92,
                                  nullptr,
                                  0,
                                  {
                                      {kTestMeterId, "Zorbeam", "Zorbeam", kControl | WS_BORDER, 20, 33, 105, 12},
                                      {IDCANCEL, "button", "&Cancel", kControl | WS_TABSTOP, 59, 60, 30, 14},
                                  }};

// An edit that starts with text, first in the tab order, behind a label with a mnemonic.
const DialogTemplate kEditFocusDialog{
    "EDIT_FOCUS",
    "Edit",
    nullptr,
    kDialogStyle,
    0,
    0,
    120,
    60,
    nullptr,
    0,
    {
        {kLabelId, "static", "&Name:", kControl | SS_LEFT, 4, 4, 30, 8},
        {kUpperEditId, "edit", "Static Data...", kControl | WS_TABSTOP, 36, 4, 60, 12},
        {IDOK, "button", "OK", kControl | WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 40, 30, 14},
    }};

// The popup entry carries its items in the nested list and has no command of its own; the two
// string items are the ones that send commands.
const MenuTemplate kTestMenu{"TEST_MENU",
                             {
                                 {MF_POPUP,
                                  0,
                                  "&File",
                                  {{MF_STRING, kOpenCommandId, "&Open", {}},
                                   {MF_SEPARATOR, 0, nullptr, {}},
                                   {MF_STRING, kExitCommandId, "E&xit", {}}}},
                             }};

// The set holds pointers, so the templates must outlive it, as these namespace constants do. A new
// template must be listed here too, or SetUp does not register it.
const ResourceSet kResources{
    {},
    {&kTestDialog, &kBorlandControls, &kMissingClassDialog, &kMissingControlDialog, &kMeterDialog, &kEditFocusDialog},
    {&kTestMenu},
};

}  // namespace

// Called from a test body, it takes the place of the empty session SetUp began; TearDown ends
// whichever is current.
void useScript(const std::string& script) { startScriptSession(script); }

// The first GetMessage may wait, but the rest are taken by PeekMessage, which returns at once when
// the queue is empty, so the loop ends there. A quit message makes GetMessage return 0 and fails
// the assertion, which leaves this function but not the calling test.
void pumpOnce(HWND dialog) {
    MSG message;
    ASSERT_TRUE(GetMessage(&message, 0, 0, 0));
    do {
        // IsDialogMessage dispatches what it handles, so dispatching that message again would
        // deliver it twice.
        if (!IsDialogMessage(dialog, &message)) {
            DispatchMessage(&message);
        }
    } while (PeekMessage(&message, 0, 0, 0, PM_REMOVE));
}

// Clears what an earlier test recorded, as the globals live as long as the program.
void UiTest::SetUp() {
    registerResources(kResources);
    commands.clear();
    destroyed.clear();
    initParam = 0;
    startScriptSession("");
}

void UiTest::TearDown() { endScriptSession(); }

BOOL recordingDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        initParam = lParam;
        // A modal dialog's owner is to be disabled by the time the dialog is initialized; this is
        // the moment to look, since the owner is enabled again at the end.
        ownerEnabledAtInit = IsWindowEnabled(GetParent(dialog)) != FALSE;
        return TRUE;
    case WM_COMMAND: {
        const int id = static_cast<int>(wParam);
        // wParam is the control's id, and lParam packs the notification code in its high word and
        // the control's handle in its low word: 0x00010005 is code 1 from control 5. It is
        // recorded before the dialog ends or a nested one runs, so the outer command comes first.
        commands.push_back(
            {dialog, id, HIWORD(static_cast<std::uintptr_t>(lParam)), LOWORD(static_cast<std::uintptr_t>(lParam))});
        if (id == IDOK || id == IDCANCEL) {
            EndDialog(dialog, id);
        } else if (id == kNestedButtonId) {
            // Returns only when the inner dialog has ended. The inner one uses this same
            // procedure, so initParam becomes 7 and ownerEnabledAtInit then speaks of this dialog.
            DialogBoxParam(0, "TEST_DIALOG", dialog, recordingDialog, 7);
        }
        return TRUE;
    }
    // FALSE leaves the message to its default handling; the name is taken while the window still
    // has one.
    case WM_DESTROY: destroyed.push_back(GetClassName(dialog)); return FALSE;
    default: return FALSE;
    }
}
