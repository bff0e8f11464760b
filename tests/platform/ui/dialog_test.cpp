// Dialogs from templates: placement in pixels, creation failures, the modal loop and its ending,
// the dialog keyboard, destruction, and the buttons of a message box style.
#include "platform/ui/dialog_rules.h"
#include "platform/ui/procedure_state.h"
#include "platform/ui/script/script_backend.h"
#include "platform/ui/script/script_session.h"
#include "platform/ui/user_actions.h"
#include "platform/ui/window_model.h"
#include "tests/support/script_lines.h"
#include "ui_test_support.h"

#include <cstdlib>

namespace {

// Drives the dialog layer of the platform UI through its window calls and checks the handles,
// return values and transcript that come back. The modal tests first queue script lines, which
// stand in for the user, and then call DialogBoxParam, whose loop takes those lines in order until
// the dialog ends. The modeless tests create a dialog and send it messages directly. What the
// dialog procedure saw comes back through recorded state such as initParam, commands and
// destroyed. The last test needs no window: it checks how a message box style maps to buttons.
class DialogTest : public UiTest {};

TEST_F(DialogTest, TemplateIsLaidOutInPixelsAndInitialisedWithItsParameter) {
    HWND dialog = CreateDialogParam(0, "TEST_DIALOG", 0, recordingDialog, 42);
    ASSERT_NE(dialog, 0u);
    EXPECT_EQ(initParam, 42);
    EXPECT_EQ(takeTranscript(), "dialog TEST_DIALOG\n");
    RECT r;
    ASSERT_TRUE(GetWindowRect(dialog, &r));
    // 10,20 units at base 7 x 14; 196 x 100 units of client, a 1-pixel frame and an 18-pixel caption.
    EXPECT_EQ(r.left, 18);
    // Horizontal units are quarters of the base width and vertical ones eighths of the base
    // height: 10 * 7 / 4 = 17.5, rounded up to 18, and 20 * 14 / 8 = 35. The size follows as 196 *
    // 7 / 4 + 2 = 345 and 100 * 14 / 8 + 2 + 18 = 195.
    EXPECT_EQ(r.top, 35);
    EXPECT_EQ(r.right - r.left, 345);
    EXPECT_EQ(r.bottom - r.top, 195);
    ASSERT_TRUE(GetWindowRect(GetDlgItem(dialog, IDOK), &r));
    // Controls are placed from the client origin, which is the window's corner plus the frame and,
    // downwards, the caption: 18 + 1 = 19 and 35 + 1 + 18 = 54.
    EXPECT_EQ(r.left, 19 + 18);
    EXPECT_EQ(r.top, 54 + 140);
    EXPECT_EQ(r.right - r.left, 70);
    EXPECT_EQ(r.bottom - r.top, 25);
    EXPECT_FALSE(IsWindowVisible(dialog));            // the template has no WS_VISIBLE
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDOK));  // the first tab stop
    char text[16];
    EXPECT_EQ(GetDlgItemText(dialog, IDOK, text, sizeof text), 3u);
    EXPECT_STREQ(text, "&OK");
    // A buffer of 4 holds three characters and the terminator, and the result counts the
    // characters copied, not the length of the full label.
    EXPECT_EQ(GetDlgItemText(dialog, IDCANCEL, text, 4), 3u);  // cut to the buffer
    EXPECT_STREQ(text, "&Ca");
}

// A dialog lies inside the screen: one its template would put past an edge is moved inside, and one
// larger than the screen is drawn smaller, its dialog units and its controls shrunk alike.
TEST_F(DialogTest, EveryDialogLiesInsideTheScreen) {
    const auto inside = [](HWND window, int width, int height) {
        RECT r;
        return GetWindowRect(window, &r) && r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height;
    };
    HWND owner = CreateDialogParam(0, "TEST_DIALOG", 0, recordingDialog, 0);
    MoveWindow(owner, 600, 400, 345, 195, FALSE);
    HWND moved = CreateDialogParam(0, "TEST_DIALOG", owner, recordingDialog, 0);
    EXPECT_TRUE(inside(moved, 640, 480));
    RECT r;
    GetWindowRect(moved, &r);
    EXPECT_EQ(r.right - r.left, 345);  // moved, not shrunk
    EXPECT_EQ(r.bottom, 480);
    endScriptSession();

    setenv(kScreenVariable, "300x150", 1);
    useScript("");
    unsetenv(kScreenVariable);
    HWND shrunk = CreateDialogParam(0, "TEST_DIALOG", 0, recordingDialog, 0);
    EXPECT_TRUE(inside(shrunk, 300, 150));
    GetWindowRect(shrunk, &r);
    EXPECT_EQ(r.bottom - r.top, 150);  // the height decides: 195 pixels would be needed
    const Window* dialog = findWindow(shrunk);
    const Window* ok = findWindow(GetDlgItem(shrunk, IDOK));
    EXPECT_LT(dialog->dialogBaseY, 14.0);
    EXPECT_EQ(ok->dialogBaseY, dialog->dialogBaseY);
    EXPECT_TRUE(inside(GetDlgItem(shrunk, IDOK), r.right, r.bottom));
}

TEST_F(DialogTest, TemplateWithAnUnregisteredClassIsNotCreated) {
    for (const char* name : {"NO_CLASS", "NO_CONTROL_CLASS", "NO_SUCH_TEMPLATE"}) {
        // The two calls report failure differently: no handle is 0, while a modal result uses -1.
        EXPECT_EQ(CreateDialogParam(0, name, 0, recordingDialog, 0), 0u) << name;
        EXPECT_EQ(DialogBoxParam(0, name, 0, recordingDialog, 0), -1) << name;
    }
    // A failed creation leaves nothing behind, neither a half-built window nor a transcript line.
    EXPECT_TRUE(topLevelWindows().empty());
    EXPECT_EQ(takeTranscript(), "");
}

TEST_F(DialogTest, ModalDialogsNestAndDisableTheirOwner) {
    // The innermost modal loop takes the next line. The first click goes to the outer modal dialog
    // and opens the nested one, IDCANCEL ends the nested one with 2, and IDOK then ends the outer
    // one with 1.
    useScript(click(kNestedButtonId) + click(IDCANCEL) + click(IDOK));
    HWND owner = CreateDialogParam(0, "TEST_DIALOG", 0, recordingDialog, 0);
    ShowWindow(owner, SW_SHOW);
    EXPECT_EQ(DialogBoxParam(0, "TEST_DIALOG", owner, recordingDialog, 5), IDOK);
    EXPECT_FALSE(ownerEnabledAtInit);  // checked in the nested dialog: its owner was the outer one
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(takeTranscript(),
              "dialog TEST_DIALOG\ndialog TEST_DIALOG\ndialog TEST_DIALOG\nend TEST_DIALOG 2\nend TEST_DIALOG 1\n");
    EXPECT_EQ(topLevelWindows(), std::vector<HWND>{owner});
}

TEST_F(DialogTest, SystemMenuCloseBecomesCancel) {
    useScript("close\n");
    EXPECT_EQ(DialogBoxParam(0, "TEST_DIALOG", 0, recordingDialog, 0), IDCANCEL);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].id, IDCANCEL);
    EXPECT_EQ(commands[0].code, BN_CLICKED);
    // The command looks like a real click on Cancel, control handle included, so a dialog
    // procedure needs no separate case for the system menu.
    EXPECT_NE(commands[0].control, 0u);
}

TEST_F(DialogTest, DialogKeyboardPressesTheRightButton) {
    // Enter presses the focused button, or the default button when an edit has the focus. That is
    // why two Tabs and Enter give IDOK, while going one step back with Shift+Tab gives IDCANCEL.
    struct Case {
        const char* keys;
        int result;
    };
    // Focus starts on OK; Tab goes to Cancel, then to the first edit.
    const Case cases[] = {
        {"key Enter", IDOK},
        {"key Escape", IDCANCEL},
        {"key Tab\nkey Enter", IDCANCEL},
        {"key Tab\nkey Tab\nkey Enter", IDOK},
        {"key Tab\nkey Tab\nkey Tab shift\nkey Enter", IDCANCEL},
    };
    for (const Case& c : cases) {
        useScript(c.keys);
        // Each case opens a new dialog, so the focus starts on OK again and no Tab carries over.
        EXPECT_EQ(DialogBoxParam(0, "TEST_DIALOG", 0, recordingDialog, 0), c.result) << c.keys;
    }
}

// Tab into a group of radio buttons focuses the one that is checked, whichever holds the group's tab
// stop; from it Tab and Shift+Tab leave the group, and without a checked one the tab stop takes it.
TEST_F(DialogTest, TabIntoARadioGroupFocusesItsCheckedButton) {
    HWND dialog = CreateDialogParam(0, "TEST_DIALOG", 0, recordingDialog, 0);
    const auto tab = [dialog](bool backwards) {
        userKey(dialog, VK_TAB, backwards);
        MSG message;
        while (PeekMessage(&message, 0, 0, 0, PM_REMOVE))
            IsDialogMessage(dialog, &message);
        return GetDlgCtrlID(GetFocus());
    };
    const int three = kRadioFirstId + 2;
    SetFocus(GetDlgItem(dialog, kListId));
    EXPECT_EQ(tab(false), kRadioFirstId);
    CheckRadioButton(dialog, kRadioFirstId, three, three);
    SetFocus(GetDlgItem(dialog, kListId));
    EXPECT_EQ(tab(false), three);
    EXPECT_EQ(tab(false), kCheckId);
    EXPECT_EQ(tab(true), three);
    EXPECT_EQ(tab(true), kListId);
    DestroyWindow(dialog);
}

TEST_F(DialogTest, EndDialogDuringInitialisationTakesNoScriptLine) {
    auto endAtOnce = [](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
        if (message == WM_INITDIALOG) {
            EndDialog(dialog, 9);
        }
        return message == WM_INITDIALOG;
    };
    // No script is queued here: the result is already set when the modal loop would start, so the
    // loop must not ask for input.
    EXPECT_EQ(DialogBoxParam(0, "TEST_DIALOG", 0, endAtOnce, 0), 9);
    EXPECT_EQ(takeTranscript(), "dialog TEST_DIALOG\nend TEST_DIALOG 9\n");
}

TEST_F(DialogTest, QuitInsideAModalLoopEndsItAndReachesTheOuterLoop) {
    auto quitAtOnce = [](HWND, UINT message, WPARAM, LPARAM) -> BOOL {
        if (message == WM_INITDIALOG) {
            PostQuitMessage(4);
        }
        return FALSE;
    };
    // The modal loop gives up with IDCANCEL when it meets the quit, but has to leave the quit for
    // the caller's loop, or the program would carry on running.
    EXPECT_EQ(DialogBoxParam(0, "TEST_DIALOG", 0, quitAtOnce, 0), IDCANCEL);
    MSG message;
    EXPECT_FALSE(GetMessage(&message, 0, 0, 0));
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 4u);
}

TEST_F(DialogTest, DestroyReachesTheDialogThenItsChildren) {
    static std::vector<HWND> destroyedChildren;
    destroyedChildren.clear();
    WNDCLASS recorder{"Recorder",
                      [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                          if (m == WM_DESTROY) {
                              // The lambda captures nothing, so the list it writes to must have
                              // static storage. The class name is read here, while the window
                              // still exists.
                              destroyed.push_back(GetClassName(w));
                          }
                          return DefWindowProc(w, m, wp, lp);
                      },
                      ClassKind::Static, 0};
    RegisterClass(&recorder);
    HWND dialog = CreateDialogParam(0, "TEST_DIALOG", 0, recordingDialog, 0);
    constexpr int kChildId = 77;
    // For a child window the menu argument carries the control id, which is how GetDlgItem finds
    // it although it is not in the template.
    HWND child = CreateWindow("Recorder", "", WS_CHILD, 1, 2, 3, 4, dialog, kChildId, 0, nullptr);
    ASSERT_NE(child, 0u);
    EXPECT_EQ(GetDlgItem(dialog, kChildId), child);
    EXPECT_TRUE(DestroyWindow(dialog));
    // The parent gets WM_DESTROY first, so its procedure can still reach its controls while
    // handling it.
    EXPECT_EQ(destroyed, (std::vector<std::string>{"dialog", "Recorder"}));
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_FALSE(IsWindow(child));
    // The focus was inside the destroyed dialog and must not keep a dead handle.
    EXPECT_EQ(GetFocus(), 0u);
    UnregisterClass("Recorder", 0);
}

// A dialog's state goes with its window: after the window's WM_DESTROY, while the window is still
// there, and never into the next window that takes its handle.
TEST_F(DialogTest, AProcedureStateGoesRightAfterItsWindowsDestroy) {
    static std::vector<std::string> events;
    events.clear();
    struct Recorded : ProcedureState {
        explicit Recorded(HWND own) : window(own) {}
        ~Recorded() override { events.push_back(IsWindow(window) ? "state gone, window there" : "state gone late"); }
        HWND window;
    };
    const DLGPROC keeping = [](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
        if (message == WM_INITDIALOG)
            makeProcedureState<Recorded>(dialog, dialog);
        if (message == WM_DESTROY)
            events.push_back(stateOf<Recorded>(dialog) != nullptr ? "destroy with state" : "destroy without");
        return message == WM_INITDIALOG;
    };
    HWND dialog = CreateDialogParam(0, "TEST_DIALOG", 0, keeping, 0);
    ASSERT_NE(stateOf<Recorded>(dialog), nullptr);
    EXPECT_EQ(stateOf<ProcedureState>(GetDlgItem(dialog, IDOK)), nullptr);
    EXPECT_TRUE(DestroyWindow(dialog));
    EXPECT_EQ(events, (std::vector<std::string>{"destroy with state", "state gone, window there"}));
    HWND next = CreateDialogParam(0, "TEST_DIALOG", 0, recordingDialog, 0);
    EXPECT_EQ(stateOf<ProcedureState>(next), nullptr);
    EXPECT_FALSE(setProcedureState(0, std::make_unique<Recorded>(0)));
}

TEST_F(DialogTest, AnEditTheDialogFocusesHasItsWholeTextSelected) {
    HWND dialog = CreateDialogParam(0, "EDIT_FOCUS", 0, recordingDialog, 0);
    ASSERT_NE(dialog, 0u);
    HWND edit = GetDlgItem(dialog, kUpperEditId);
    // EM_GETSEL packs the start into the low word and the end into the high word; equal halves
    // mean a bare caret.
    const auto selection = [&] { return SendMessage(edit, EM_GETSEL, 0, 0); };
    const LPARAM all = MAKELPARAM(0, 14);  // "Static Data..."
    // The initial focus, the first tab stop.
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(selection(), all);
    // Typing replaces it and leaves the caret at the end; new text selects nothing.
    userType(edit, "Berlin");
    // Had the typing been added to the 14 selected characters instead of replacing them, the caret
    // would be at 20, not 6.
    EXPECT_EQ(selection(), MAKELPARAM(6, 6));
    SetDlgItemText(dialog, kUpperEditId, "Static Data...");
    EXPECT_EQ(selection(), MAKELPARAM(0, 0));
    // Tab from OK comes round to the edit.
    SetFocus(GetDlgItem(dialog, IDOK));
    MSG tab{edit, WM_KEYDOWN, VK_TAB, 0};
    tab.hwnd = GetFocus();
    // A true result means the Tab was used up as navigation, so a message loop must not dispatch
    // it as well.
    EXPECT_TRUE(IsDialogMessage(dialog, &tab));
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(selection(), all);
    // The label's mnemonic moves the focus to the control after it; a letter no label has does not.
    SetFocus(GetDlgItem(dialog, IDOK));
    // The selection is collapsed first; otherwise the full selection left by the Tab would hide a
    // mnemonic that selects nothing.
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(3, 3));
    EXPECT_FALSE(userMnemonic(dialog, 'q'));
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDOK));
    EXPECT_TRUE(userMnemonic(dialog, 'n'));
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(selection(), all);
    // A selection is kept within the text, its ends in order.
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(9, 2));
    EXPECT_EQ(selection(), MAKELPARAM(2, 9));
    // Both ends lie past the text and are cut to its length, 14, leaving the caret at the end.
    SendMessage(edit, EM_SETSEL, 0, MAKELPARAM(0xFFFF, 0xFFFF));
    EXPECT_EQ(selection(), MAKELPARAM(14, 14));
    DestroyWindow(dialog);
}

TEST(MessageBoxButtons, FollowTheTypeBits) {
    // The icon and modality bits in some rows must not change the button set. The escape field is
    // the answer the Escape key gives: Cancel where there is one, No for a yes/no box, and 0 where
    // the key has no answer.
    struct Case {
        UINT style;
        std::vector<int> buttons;
        int escape;
    };
    const Case cases[] = {
        {MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL, {IDOK}, IDOK},
        {MB_OKCANCEL, {IDOK, IDCANCEL}, IDCANCEL},
        {MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, 0},
        {MB_YESNOCANCEL | MB_ICONQUESTION, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
        {MB_YESNO, {IDYES, IDNO}, IDNO},
        {MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDCANCEL},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(messageButtons(c.style), c.buttons) << std::hex << c.style;
        EXPECT_EQ(escapeResult(c.style), c.escape) << std::hex << c.style;
    }
}

}  // namespace
