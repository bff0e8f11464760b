// Small dialog templates and a recording dialog procedure shared by the window core's tests.
#pragma once

#include "platform/ui/window_core.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

constexpr int kUpperEditId = 101;
constexpr int kLinesEditId = 102;
constexpr int kListId = 103;
constexpr int kSortedListId = 104;
constexpr int kRadioFirstId = 110;  // 110, 111, 112 form one group
constexpr int kCheckId = 113;
constexpr int kLabelId = 120;
constexpr int kNestedButtonId = 130;  // runs "TEST_DIALOG" modally inside the dialog
// The controls of "BOR_CONTROLS", the dialog control library's template.
constexpr int kBorRadioFirstId = 301;  // 301 and 302 form one group
constexpr int kBorCheckId = 303;
constexpr int kBorShadeId = 304;
// The bar of "TEST_METER", the meter control library's template.
constexpr int kTestMeterId = 200;
// The commands of the test menu "TEST_MENU" (File, Open and File, Exit).
constexpr UINT kOpenCommandId = 24330;
constexpr UINT kExitCommandId = 24340;

// One WM_COMMAND as a dialog procedure received it.
struct Command {
    HWND dialog;
    int id;
    WORD code;
    HWND control;
};

// Registers the test templates and starts an empty script session for each test.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// Starts a session with this script.
void useScript(const std::string& script);
// Waits for one message (taking script lines as needed), dispatches it and everything then queued.
void pumpOnce(HWND dialog);

// The dialog procedure of the test templates: records every WM_COMMAND, ends the dialog with the
// id of OK or Cancel, and runs a nested modal dialog for kNestedButtonId.
BOOL recordingDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
extern std::vector<Command> commands;
extern LPARAM initParam;
extern bool ownerEnabledAtInit;
extern std::vector<std::string> destroyed;  // class names, in WM_DESTROY order
