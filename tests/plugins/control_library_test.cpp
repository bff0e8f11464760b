// The two control libraries loaded at run time: their classes come and go with them, they carry a
// version block, and the meter control counts so that a scripted Cancel lands at its step.
#include "platform/library/library.h"
#include "platform/ui/script/script_session.h"
#include "platform/ui/window_model.h"
#include "platform/version/version_info.h"
#include "tests/platform/ui/ui_test_support.h"

#include <vector>

namespace {

// Loads each control library by name, drives its controls with a script and compares the
// transcript and the dialog results with what that script should produce. The order matters: a
// library must be loaded before a dialog that needs its classes is created, and the script must be
// set before the dialog or meter it steers. The meter run shares one flag with its dialog
// procedure, which sets it when a cancel arrives, and the counting loop reads that flag after
// draining the queue at each step.
class ControlLibraryTest : public UiTest {};

TEST_F(ControlLibraryTest, ControlLibraryRegistersItsClassesUntilFreed) {
    // The same call is made again after FreeLibrary, so the two zero results frame the time in
    // which the dialog can be created.
    EXPECT_EQ(CreateDialogParam(0, "BOR_CONTROLS", 0, recordingDialog, 0), 0u);
    HINSTANCE library = LoadLibrary("Bwcc.DLL");
    ASSERT_GE(library, kFirstLibraryHandle);
    WNDCLASS info;
    ASSERT_TRUE(GetClassInfo(0, "BORDLG", &info));
    EXPECT_EQ(info.kind, ClassKind::Dialog);
    ASSERT_TRUE(GetClassInfo(0, "borshade", &info));
    EXPECT_EQ(info.kind, ClassKind::Shade);

    useScript("click 302\nclick 303\nclick 1\n");
    // Static because the dialog procedure below is a lambda without captures, which can still
    // reach a static local. The three button states become decimal digits: 301 unchecked with 302
    // and 303 checked gives 0 * 100 + 1 * 10 + 1 = 11.
    static UINT checksAtOk = 0;
    EXPECT_EQ(DialogBoxParam(
                  0, "BOR_CONTROLS", 0,
                  [](HWND d, UINT m, WPARAM w, LPARAM l) -> BOOL {
                      if (m == WM_COMMAND && w == IDOK) {
                          checksAtOk = IsDlgButtonChecked(d, 301) * 100 + IsDlgButtonChecked(d, 302) * 10 +
                                       IsDlgButtonChecked(d, 303);
                      }
                      return recordingDialog(d, m, w, l);
                  },
                  0),
              IDOK);
    EXPECT_EQ(checksAtOk, 11u);  // BorRadio and BorCheck behave as automatic buttons
    EXPECT_EQ(takeTranscript(), "dialog BOR_CONTROLS\nend BOR_CONTROLS 1\n");

    EXPECT_TRUE(FreeLibrary(library));
    EXPECT_FALSE(GetClassInfo(0, "BORDLG", &info));
    EXPECT_EQ(CreateDialogParam(0, "BOR_CONTROLS", 0, recordingDialog, 0), 0u);
}

TEST(ControlLibraryFiles, EachCarriesAVersionBlock) {
    for (const char* name : {"Bwcc.DLL", "Zorbeam.DLL"}) {
        const std::string path = resolveLibraryPath(name);
        ASSERT_FALSE(path.empty()) << name;
        DWORD handle = 0;
        DWORD size = GetFileVersionInfoSize(path.c_str(), &handle);
        ASSERT_GT(size, 0u) << name;
        std::vector<char> data(size);
        ASSERT_TRUE(GetFileVersionInfo(path.c_str(), handle, size, data.data()));
        void* block = nullptr;
        UINT length = 0;
        // The path "\\" asks for the root block, the fixed file information; block points into
        // data, so data must outlive its use.
        ASSERT_TRUE(VerQueryValue(data.data(), "\\", &block, &length));
        EXPECT_EQ(static_cast<VS_FIXEDFILEINFO*>(block)->dwSignature, kVersionSignature);
    }
}

// A meter run as the shared progress meter runs it: one count per step, then a drain of the queue.
struct MeterRun {
    // Steps count from 1, so 0 is free to mean that the run was never cancelled.
    std::uint32_t cancelledAt = 0;
    std::uint32_t steps = 0;
};
// At namespace scope because the captureless dialog procedure writes it; runMeter clears it first
// so that one run's cancel cannot end the next.
bool meterCancelled = false;

MeterRun runMeter(std::uint32_t total) {
    meterCancelled = false;
    HWND meter = CreateDialogParam(
        0, "TEST_METER", 0,
        [](HWND, UINT m, WPARAM w, LPARAM) -> BOOL {
            if (m == WM_COMMAND && w == IDCANCEL) {
                meterCancelled = true;
                return TRUE;
            }
            return FALSE;
        },
        0);
    EXPECT_NE(meter, 0u);
    ShowWindow(meter, SW_SHOW);
    noteMeterOpened(meter, "Counting", total);
    SendDlgItemMessage(meter, 200, WM_USER, 0, static_cast<LPARAM>(total));
    MeterRun run;
    while (run.steps < total && run.cancelledAt == 0) {
        ++run.steps;
        SendDlgItemMessage(meter, 200, WM_USER + 2, 0, static_cast<LPARAM>(run.steps));
        MSG message;
        // The queue is emptied before the flag is tested, so a cancel raised by count 3 is
        // recorded as step 3 and not as step 4.
        while (PeekMessage(&message, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
        if (meterCancelled) {
            run.cancelledAt = run.steps;
        }
    }
    const Window* bar = findWindow(GetDlgItem(meter, 200));
    EXPECT_EQ(bar->meterTotal, total);
    EXPECT_EQ(bar->meterCount, run.steps);
    noteMeterClosed(meter, run.steps);
    DestroyWindow(meter);
    return run;
}

TEST_F(ControlLibraryTest, ScriptedMeterCancelIsSeenAtItsStep) {
    HINSTANCE library = LoadLibrary("Zorbeam.DLL");
    ASSERT_GE(library, kFirstLibraryHandle);
    struct Case {
        const char* script;
        std::uint32_t cancelledAt;
        const char* transcript;
    };
    // With a total of 5, a cancel at 5 still counts although the loop would end there anyway,
    // while a cancel at 9 is never reached and leaves the same transcript as an empty script.
    const Case cases[] = {
        {"meter-cancel 3\n", 3, "dialog TEST_METER\nmeter \"Counting\" 5\nmeter-close 3\n"},
        {"meter-cancel 5\n", 5, "dialog TEST_METER\nmeter \"Counting\" 5\nmeter-close 5\n"},
        {"", 0, "dialog TEST_METER\nmeter \"Counting\" 5\nmeter-close 5\n"},
        {"meter-cancel 9\n", 0, "dialog TEST_METER\nmeter \"Counting\" 5\nmeter-close 5\n"},
    };
    for (const Case& c : cases) {
        useScript(c.script);
        EXPECT_EQ(runMeter(5).cancelledAt, c.cancelledAt) << c.script;
        EXPECT_EQ(takeTranscript(), c.transcript) << c.script;
    }
    // Steps start at 1, so a cancel at 0 matches none of them; the run must throw and not pass as
    // uncancelled.
    useScript("meter-cancel 0\n");
    EXPECT_THROW(runMeter(5), ScriptMismatch);
    EXPECT_TRUE(FreeLibrary(library));
}

}  // namespace
