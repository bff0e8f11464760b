// A small program on the window backend for the smoke tests under Xvfb: a modeless dialog with a
// control of each kind, run in a message loop. It prints where the dialog's client area and its
// Finish button are, in screen pixels, and ends with kFinishExitCode when Finish is clicked. With
// --units it prints the dialog base units (in hundredths of a pixel) and ends at once.
#include "platform/resources/resources.h"
#include "platform/ui/fltk/window_backend.h"
#include "platform/ui/window_core.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

constexpr int kFinishId = 101;
constexpr int kListId = 105;
constexpr int kKeepKeysId = 107;  // an automatic check box, checked at the start
constexpr int kMeterId = 110;
constexpr int kFinishExitCode = 42;
constexpr const char* kMeterClass = "SmokeMeter";
constexpr const char* kShadeClass = "SmokeShade";

const DialogTemplate kSmokeDialog = {
    "SMOKE",
    "Fernwick Smoke",
    nullptr,
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    20,
    20,
    200,
    120,
    nullptr,
    0,
    {
        {kFinishId, kButtonClass, "&Finish", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 140, 96, 50, 14},
        {102, kButtonClass, "Cancel", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 84, 96, 50, 14},
        {103, kStaticClass, "&Name:", WS_CHILD | WS_VISIBLE | SS_LEFT, 10, 10, 30, 8},
        {104, kEditClass, "CUSTOMER", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_UPPERCASE, 42, 8, 80, 12},
        {kListId, kListBoxClass, "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 10, 26, 60, 40},
        {106, kButtonClass, "Options", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 80, 24, 110, 44},
        {kKeepKeysId, kButtonClass, "&Keep keys", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 86, 34, 60, 10},
        {108, kButtonClass, "&Delimited", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 86, 48, 60, 10},
        {109, kStaticClass, "Right", WS_CHILD | WS_VISIBLE | SS_RIGHT, 130, 10, 60, 8},
        {kMeterId, kMeterClass, "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 74, 180, 10},
        {111, kShadeClass, "", WS_CHILD | WS_VISIBLE, 10, 90, 180, 2},
    }};

const ResourceSet kResources = {{}, {&kSmokeDialog}, {}};

BOOL smokeDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        for (const char* entry : {"CUST.DBF", "ORDERS.DBF", "PARTS.DBF", "STOCK.DBF", "NAMES.TXT"}) {
            SendDlgItemMessage(dialog, kListId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
        }
        SendDlgItemMessage(dialog, kListId, LB_SETCURSEL, 1, 0);
        CheckDlgButton(dialog, kKeepKeysId, BST_CHECKED);
        SetMeterRange(GetDlgItem(dialog, kMeterId), 4);
        SetMeterPosition(GetDlgItem(dialog, kMeterId), 3);
        return TRUE;
    }
    if (message == WM_COMMAND && wParam == kFinishId) {
        PostQuitMessage(kFinishExitCode);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
    startUserInterface("fltk_smoke", makeWindowBackend);
    registerResources(kResources);
    const WNDCLASS meter{kMeterClass, DefWindowProc, ClassKind::Meter, 0};
    const WNDCLASS shade{kShadeClass, DefWindowProc, ClassKind::Shade, 0};
    RegisterClass(&meter);
    RegisterClass(&shade);
    HWND dialog = CreateDialog(0, "SMOKE", 0, smokeDialogProc);
    if (dialog == 0) {
        std::fprintf(stderr, "fltk_smoke: the dialog cannot be created\n");
        return finishUserInterface(1);
    }
    ShowWindow(dialog, SW_SHOW);
    // Where the client area lies: inside the frame, below the caption.
    RECT outer;
    RECT client;
    RECT finish;
    GetWindowRect(dialog, &outer);
    GetClientRect(dialog, &client);
    GetWindowRect(GetDlgItem(dialog, kFinishId), &finish);
    const int frame = (outer.right - outer.left - client.right) / 2;
    const int clientX = outer.left + frame;
    const int clientY = outer.bottom - frame - client.bottom;
    std::printf("client %d %d %d %d\n", clientX, clientY, client.right, client.bottom);
    std::printf("finish %d %d %d %d\n", finish.left - clientX, finish.top - clientY, finish.right - finish.left,
                finish.bottom - finish.top);
    // The dialog is 200 x 120 units: 50 and 15 times the base units, printed in hundredths of a pixel.
    std::printf("units %ld %ld\n", std::lround(client.right * 100.0 / 50), std::lround(client.bottom * 100.0 / 15));
    std::fflush(stdout);
    if (argc > 1 && std::string(argv[1]) == "--units") {
        DestroyWindow(dialog);
        return finishUserInterface(0);
    }

    MSG message;
    while (GetMessage(&message, 0, 0, 0)) {
        if (!IsDialogMessage(dialog, &message)) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
    }
    return finishUserInterface(static_cast<int>(message.wParam));
}
