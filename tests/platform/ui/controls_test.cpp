// The controls' messages: list box, edit, buttons and radio groups, and the window services
// (show, enable, captions, placement, metrics, menus, frame windows).
#include "platform/ui/script/script_session.h"
#include "platform/ui/window_model.h"
#include "tests/support/script_lines.h"
#include "ui_test_support.h"

#include <cstdlib>
#include <cstring>

namespace {

// Drives a test dialog in two ways: messages sent straight to its controls, and script steps that
// stand for the user and run one at a time as the tests pump.
class ControlsTest : public UiTest {
protected:
    HWND dialog_ = 0;
    // Starts a session with the script and shows the test dialog.
    void open(const std::string& script = "") {
        // The script comes first, so its steps are waiting by the time the dialog exists; they
        // take effect when a test pumps.
        useScript(script);
        dialog_ = CreateDialogParam(0, "TEST_DIALOG", 0, recordingDialog, 0);
        ShowWindow(dialog_, SW_SHOW);
    }
    // The text pointer travels in lParam and also serves as the output buffer for LB_GETTEXT and
    // EM_GETLINE, so those callers must pass writable memory despite the const.
    LRESULT send(int id, UINT message, WPARAM wParam, const char* text = nullptr) {
        return SendDlgItemMessage(dialog_, id, message, wParam, reinterpret_cast<LPARAM>(text));
    }
    std::string entries(int id) {
        std::string all;
        for (LRESULT i = 0; i < send(id, LB_GETCOUNT, 0); ++i) {
            // LB_GETTEXT is told no buffer size, so the entries must be under 64 characters.
            char text[64] = "";
            send(id, LB_GETTEXT, static_cast<WPARAM>(i), text);
            all += std::string(all.empty() ? "" : ",") + text;
        }
        return all;
    }
    const Window& control(int id) { return *findWindow(GetDlgItem(dialog_, id)); }
};

// All bits set, which is -1 in a list box message: a search then begins with entry 0, and an
// insertion goes to the end.
constexpr WPARAM kFromStart = static_cast<WPARAM>(-1);

TEST_F(ControlsTest, ListBoxKeepsEntriesAndSelectionInStep) {
    open();
    for (const char* text : {"beta", "Alpha", "gamma"}) {
        send(kListId, LB_ADDSTRING, 0, text);
    }
    EXPECT_EQ(send(kListId, LB_INSERTSTRING, 0, "first"), 0);
    EXPECT_EQ(send(kListId, LB_INSERTSTRING, kFromStart, "last"), 4);
    EXPECT_EQ(send(kListId, LB_INSERTSTRING, 9, "nowhere"), LB_ERR);
    EXPECT_EQ(entries(kListId), "first,beta,Alpha,gamma,last");
    EXPECT_EQ(send(kListId, LB_GETCURSEL, 0), LB_ERR);
    EXPECT_EQ(send(kListId, LB_SETCURSEL, 2), 2);
    send(kListId, LB_INSERTSTRING, 0, "zero");  // the selection moves with its entry
    EXPECT_EQ(send(kListId, LB_GETCURSEL, 0), 3);
    // A deletion answers with the number of entries left, 5 of 6, and the selected "Alpha" moves
    // back from 3 to 2.
    EXPECT_EQ(send(kListId, LB_DELETESTRING, 0), 5);
    EXPECT_EQ(send(kListId, LB_GETCURSEL, 0), 2);
    EXPECT_EQ(send(kListId, LB_DELETESTRING, 2), 4);  // deleting the selected entry clears the selection
    EXPECT_EQ(send(kListId, LB_GETCURSEL, 0), LB_ERR);
    EXPECT_EQ(send(kListId, LB_DELETESTRING, 4), LB_ERR);
    EXPECT_EQ(send(kListId, LB_GETTEXTLEN, 1), 4);
    EXPECT_EQ(send(kListId, LB_GETTEXTLEN, 4), LB_ERR);
    EXPECT_EQ(send(kListId, LB_SETCURSEL, 7), LB_ERR);
    send(kListId, LB_RESETCONTENT, 0);
    EXPECT_EQ(send(kListId, LB_GETCOUNT, 0), 0);
}

TEST_F(ControlsTest, ListBoxSearchIgnoresCaseAndWrapsAfterTheStart) {
    open();
    for (const char* text : {"beta", "Alpha", "alphabet", "BETAMAX"}) {
        send(kListId, LB_ADDSTRING, 0, text);
    }
    struct Case {
        UINT message;
        WPARAM start;
        const char* text;
        LRESULT found;
    };
    // The search begins after the start entry, wraps round and reaches the start entry last:
    // "beta" after 0 finds BETAMAX at 3 as a prefix, but the exact search comes back to 0. An
    // empty text is a prefix of any entry, so the first one matches.
    const Case cases[] = {
        {LB_FINDSTRING, kFromStart, "ALPHA", 1},
        {LB_FINDSTRING, 1, "alpha", 2},
        {LB_FINDSTRING, 3, "BE", 0},
        {LB_FINDSTRING, 0, "beta", 3},
        {LB_FINDSTRING, kFromStart, "x", LB_ERR},
        {LB_FINDSTRING, kFromStart, "", 0},
        {LB_FINDSTRINGEXACT, kFromStart, "BETA", 0},
        {LB_FINDSTRINGEXACT, 0, "beta", 0},
        {LB_FINDSTRINGEXACT, kFromStart, "alphabe", LB_ERR},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(send(kListId, c.message, c.start, c.text), c.found)
            << c.text << " after " << static_cast<LRESULT>(c.start);
    }
    EXPECT_EQ(send(kListId, LB_SELECTSTRING, kFromStart, "betam"), 3);
    EXPECT_EQ(send(kListId, LB_GETCURSEL, 0), 3);
}

TEST_F(ControlsTest, SortedListBoxInsertsInOrderIgnoringCase) {
    open();
    for (const char* text : {"b", "A", "c", "a", "B"}) {
        send(kSortedListId, LB_ADDSTRING, 0, text);
    }
    // Entries that differ in case alone keep their order of arrival: "a" came after "A", and "B"
    // after "b".
    EXPECT_EQ(entries(kSortedListId), "A,a,b,B,c");
}

TEST_F(ControlsTest, SelectAndDoubleClickNotifyANotifyingList) {
    open(selectEntry(kListId, "Two") + doubleClick(kListId));
    send(kListId, LB_ADDSTRING, 0, "One");
    send(kListId, LB_ADDSTRING, 0, "Two");
    // One pump runs one script step. The entries are added before it, since the step looks for
    // "Two" in the list.
    pumpOnce(dialog_);
    EXPECT_EQ(send(kListId, LB_GETCURSEL, 0), 1);
    pumpOnce(dialog_);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].id, kListId);
    EXPECT_EQ(commands[0].code, LBN_SELCHANGE);
    EXPECT_EQ(commands[0].control, GetDlgItem(dialog_, kListId));
    EXPECT_EQ(commands[1].code, LBN_DBLCLK);
}

TEST_F(ControlsTest, MultiLineEditHoldsCrLfBetweenLines) {
    open(type(kLinesEditId, "\"one\\ntwo\\n\\nfour\""));
    EXPECT_EQ(send(kLinesEditId, EM_GETLINECOUNT, 0), 1);  // an empty edit has one line
    pumpOnce(dialog_);
    EXPECT_EQ(control(kLinesEditId).text, "one\r\ntwo\r\n\r\nfour");
    EXPECT_EQ(send(kLinesEditId, EM_GETLINECOUNT, 0), 4);
    EXPECT_EQ(send(kLinesEditId, EM_LINEINDEX, 3), 12);
    EXPECT_EQ(send(kLinesEditId, EM_LINEINDEX, 4), -1);
    EXPECT_EQ(send(kLinesEditId, EM_LINELENGTH, 12), 4);
    struct Case {
        WPARAM line;
        WORD size;
        const char* text;
    };
    for (const Case& c : {Case{0, 10, "one"}, Case{1, 10, "two"}, Case{2, 10, ""}, Case{3, 2, "fo"}, Case{4, 10, ""}}) {
        char buffer[16] = {};
        // EM_GETLINE reads the room it has from the buffer's first WORD and adds no closing zero,
        // so the answer's count marks the end of the text.
        std::memcpy(buffer, &c.size, sizeof c.size);
        const LRESULT n = send(kLinesEditId, EM_GETLINE, c.line, buffer);
        EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n)), c.text) << "line " << c.line;
    }
}

TEST_F(ControlsTest, TypedTextTakesTheLimitAndUpperCaseAndNotifies) {
    // d, e and f are written as escapes because they are hex digits and would otherwise be taken
    // into \xE9.
    open(type(kUpperEditId, "\"abc\xE9\x64\x65\x66\""));
    send(kUpperEditId, EM_LIMITTEXT, 5);
    SetDlgItemText(dialog_, kUpperEditId, "set by the program");
    EXPECT_EQ(control(kUpperEditId).text, "set by the program");  // only typing converts
    pumpOnce(dialog_);
    // Typing replaced the old text. Five of the seven characters fit the limit, and \xE9 is raised
    // to \xC9 as well.
    EXPECT_EQ(control(kUpperEditId).text, "ABC\xC9"
                                          "D");
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].code, EN_CHANGE);
}

TEST_F(ControlsTest, AutomaticRadioButtonsTakeTheCheckFromTheirGroup) {
    open(click(kRadioFirstId + 1) + click(kCheckId) + click(kRadioFirstId) + click(kCheckId));
    auto checks = [&] {
        std::string s;
        // The check box's id follows those of the three radio buttons, so the loop gives four
        // digits, radio buttons first.
        for (int id = kRadioFirstId; id <= kCheckId; ++id) {
            s += std::to_string(IsDlgButtonChecked(dialog_, id));
        }
        return s;
    };
    // The check box stands apart from the group, so it keeps its check when the first radio button
    // takes the check from the second; the last click turns the check box off.
    for (const char* expected : {"0100", "0101", "1001", "1000"}) {
        pumpOnce(dialog_);
        EXPECT_EQ(checks(), expected);
    }
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(commands[0].id, kRadioFirstId + 1);
    EXPECT_EQ(commands[0].code, BN_CLICKED);
    CheckRadioButton(dialog_, kRadioFirstId, kRadioFirstId + 2, kRadioFirstId + 2);
    EXPECT_EQ(checks(), "0010");
    CheckDlgButton(dialog_, kCheckId, BST_CHECKED);
    EXPECT_EQ(checks(), "0011");
}

TEST_F(ControlsTest, ShowEnableCaptionAndPlacement) {
    open();
    HWND label = GetDlgItem(dialog_, kLabelId);
    // ShowWindow answers whether the window was visible before, EnableWindow whether it was
    // disabled before.
    EXPECT_TRUE(ShowWindow(label, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(label));
    EXPECT_FALSE(EnableWindow(label, FALSE));  // it was enabled
    EXPECT_TRUE(EnableWindow(label, TRUE));
    SetWindowText(dialog_, "New caption");
    EXPECT_EQ(GetWindowTextLength(dialog_), 11);
    // Children move within the client area, and with their dialog.
    RECT before;
    GetWindowRect(dialog_, &before);
    MoveWindow(label, 5, 6, 30, 10, TRUE);
    RECT r;
    GetWindowRect(label, &r);
    // The client area starts 1 right of and 1 + 18 below the dialog's corner, and the label sits
    // at 5, 6 inside it.
    EXPECT_EQ(r.left, before.left + 1 + 5);
    EXPECT_EQ(r.top, before.top + 1 + 18 + 6);
    SetWindowPos(dialog_, 0, 100, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    GetWindowRect(label, &r);
    EXPECT_EQ(r.left, 100 + 1 + 5);
    EXPECT_EQ(r.right - r.left, 30);
    GetWindowRect(dialog_, &r);
    EXPECT_EQ(r.right - r.left, before.right - before.left);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(label, GWL_STYLE)) & WS_VISIBLE, 0u);
}

TEST_F(ControlsTest, ScreenSizeComesFromTheEnvironment) {
    // The size is read by the time open returns: the variable is gone again when the metrics are
    // asked for.
    setenv("FERNWICK_SCREEN", "800x600", 1);
    open();
    unsetenv("FERNWICK_SCREEN");
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
}

struct FrameLog {
    std::vector<std::string> events;
};
// The window procedure is a plain function and cannot reach the test object, so its log is global
// and the test empties it first.
FrameLog frameLog;

LRESULT frameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        frameLog.events.push_back("command " + std::to_string(wParam) + " " + std::to_string(lParam));
    } else if (message == WM_KEYDOWN) {
        frameLog.events.push_back("key " + std::to_string(wParam) +
                                  ((GetKeyState(static_cast<int>(VK_SHIFT)) & 0x8000) ? " shift" : ""));
    } else if (message == WM_DESTROY) {
        frameLog.events.push_back("destroy");
    }
    return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(ControlsTest, FrameWindowTakesMenuCommandsKeysAndClose) {
    useScript(menu(kOpenCommandId) + "key F1 shift\nkey F1\nclose\n");
    frameLog.events.clear();
    WNDCLASS frame{"TestFrame", frameProc, ClassKind::Frame, 0};
    RegisterClass(&frame);
    HWND window = CreateWindow("TestFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT, 0, CW_USEDEFAULT,
                               0, 0, LoadMenu(0, "TEST_MENU"), 0, nullptr);
    ASSERT_NE(window, 0u);
    EXPECT_NE(GetMenu(window), 0u);
    EXPECT_EQ(LoadMenu(0, "NO_MENU"), 0u);
    MSG message;
    // Four script lines give four messages. The close reaches DefWindowProc, which destroys the
    // window, so "destroy" ends the log.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(GetMessage(&message, 0, 0, 0));
        DispatchMessage(&message);
    }
    const std::string f1 = "key " + std::to_string(VK_F1);
    // The 0 is lParam, which marks a menu command; a control would pass its handle there.
    EXPECT_EQ(frameLog.events, (std::vector<std::string>{"command " + std::to_string(kOpenCommandId) + " 0",
                                                         f1 + " shift", f1, "destroy"}));
    EXPECT_FALSE(IsWindow(window));
    UnregisterClass("TestFrame", 0);
}

}  // namespace
