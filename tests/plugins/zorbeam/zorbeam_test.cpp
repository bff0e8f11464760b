// The meter control library loaded at run time: the meter counts so that a scripted Cancel lands at
// its step, and the library carries a version block.
#include "platform/library/library.h"
#include "platform/ui/script/script_session.h"
#include "platform/ui/window_model.h"
#include "tests/platform/ui/ui_test_support.h"
#include "tests/plugins/version_block.h"

namespace {

class ZorbeamTest : public UiTest {};

// A meter run as the shared progress meter runs it: one count per step, then a drain of the queue.
struct MeterRun {
    // Steps are counted from 1, so 0 can stand for a run that was not cancelled.
    std::uint32_t cancelledAt = 0;
    std::uint32_t steps = 0;
};
// The dialog procedure is a lambda without captures, as a plain callback has to be, so it reports
// Cancel through this flag. runMeter clears it first, or one run's Cancel would end the next run
// at step 1.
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
    SendDlgItemMessage(meter, kTestMeterId, kMeterSetTotal, 0, static_cast<LPARAM>(total));
    MeterRun run;
    while (run.steps < total && run.cancelledAt == 0) {
        ++run.steps;
        SendDlgItemMessage(meter, kTestMeterId, kMeterSetCount, 0, static_cast<LPARAM>(run.steps));
        MSG message;
        // The queue is emptied before the flag is read, so a Cancel posted by the count just sent
        // belongs to this step: with "meter-cancel 3" and a total of 5, the third pass sets
        // cancelledAt to 3 and the loop ends with steps at 3.
        while (PeekMessage(&message, 0, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
        if (meterCancelled) {
            run.cancelledAt = run.steps;
        }
    }
    // The bar's state is read while the dialog still exists; DestroyWindow below takes the control
    // with it.
    const Window* bar = findWindow(GetDlgItem(meter, kTestMeterId));
    EXPECT_EQ(bar->meterTotal, total);
    EXPECT_EQ(bar->meterCount, run.steps);
    noteMeterClosed(meter, run.steps);
    DestroyWindow(meter);
    return run;
}

TEST_F(ZorbeamTest, ScriptedMeterCancelIsSeenAtItsStep) {
    HINSTANCE library = LoadLibrary("Zorbeam.DLL");
    ASSERT_GE(library, kFirstLibraryHandle);
    struct Case {
        const char* script;
        std::uint32_t cancelledAt;
        const char* transcript;
    };
    const Case cases[] = {
        {"meter-cancel 3\n", 3, "dialog TEST_METER\nmeter \"Counting\" 5\nmeter-close 3\n"},
        {"meter-cancel 5\n", 5, "dialog TEST_METER\nmeter \"Counting\" 5\nmeter-close 5\n"},
        {"", 0, "dialog TEST_METER\nmeter \"Counting\" 5\nmeter-close 5\n"},
        {"meter-cancel 9\n", 0, "dialog TEST_METER\nmeter \"Counting\" 5\nmeter-close 5\n"},
    };
    // The script is set anew for each run and the transcript taken after it, so a case sees its
    // own lines. Step 9 lies past the total of 5, so that meter runs to its end.
    for (const Case& c : cases) {
        useScript(c.script);
        EXPECT_EQ(runMeter(5).cancelledAt, c.cancelledAt) << c.script;
        EXPECT_EQ(takeTranscript(), c.transcript) << c.script;
    }
    // Steps start at 1, so a Cancel at step 0 is a mistake in the script and throws instead of
    // being passed over.
    useScript("meter-cancel 0\n");
    EXPECT_THROW(runMeter(5), ScriptMismatch);
    EXPECT_TRUE(FreeLibrary(library));
}

TEST(ZorbeamFile, CarriesAVersionBlock) { expectVersionBlock("Zorbeam.DLL"); }

}  // namespace
