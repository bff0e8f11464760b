/*
 * Drives the progress meter from open through steps to close under a script, checking each step's
 * answer and the transcript. The meter's library is found through FERNWICK_LIBPATH, which is set
 * before each test and removed after it, so a test can unset it to see the work run without a
 * meter.
 */
#include "common/progress_meter.h"

#include "common/messages.h"
#include "platform/ui/script/script_session.h"
#include "platform/ui/window_core.h"
#include "tests/common/common_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

class ProgressMeterTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerTestResources();
        programInstance = 1;
        setenv("FERNWICK_LIBPATH", FERNWICK_TEST_LIBDIR, 1);
    }
    void TearDown() override {
        endScriptSession();
        unsetenv("FERNWICK_LIBPATH");
    }

    // Steps a meter of the given total that many times and returns each step's answer.
    static std::vector<int> run(std::uint32_t total, std::uint32_t steps) {
        ProgressMeter meter;
        openMeter(&meter, 1, 0, total, "Working");
        std::vector<int> answers;
        for (std::uint32_t i = 0; i < steps; ++i) {
            answers.push_back(stepMeter(&meter));
        }
        // No free flag here, as the record is a local variable. A record that openMeter makes
        // itself, when given null, is closed with kCloseMeterFreeRecord.
        closeMeter(&meter, 0);
        return answers;
    }
};

TEST_F(ProgressMeterTest, CancelIsSeenAtTheStepItWasPressed) {
    startScriptSession("meter-cancel 2\n");
    // The press at step 2 shows in that step's own answer and stays set. It does not stop the
    // stepping, which is up to the caller, so the close line still counts 4.
    EXPECT_EQ(run(4, 4), (std::vector<int>{0, 1, 1, 1}));
    EXPECT_EQ(takeTranscript(), "dialog METER_DIALOG\nmeter \"Working\" 4\nmeter-close 4\n");
}

TEST_F(ProgressMeterTest, CancelDuringTheLastStep) {
    startScriptSession("meter-cancel 3\n");
    EXPECT_EQ(run(3, 3), (std::vector<int>{0, 0, 1}));
}

TEST_F(ProgressMeterTest, WithoutCancelTheMeterTakesNoLine) {
    startScriptSession("");
    EXPECT_EQ(run(0, 2), (std::vector<int>{0, 0}));  // a total of 0: steps run past it
    EXPECT_EQ(takeTranscript(), "dialog METER_DIALOG\nmeter \"Working\" 0\nmeter-close 2\n");
}

TEST_F(ProgressMeterTest, WithoutTheMeterLibraryTheWorkRunsToItsEndSilently) {
    unsetenv("FERNWICK_LIBPATH");
    startScriptSession("");
    ProgressMeter* meter = openMeter(nullptr, 1, 0, 3, "Working");
    EXPECT_EQ(meter->dialog, 0u);
    // A dialog of 0 marks a meter that never opened; its steps still count and answer 0, so a
    // caller's loop needs no special case.
    EXPECT_EQ(stepMeter(meter), 0);
    EXPECT_EQ(stepMeter(meter), 0);
    EXPECT_EQ(meter->counter, 2u);
    closeMeter(meter, kCloseMeterFreeRecord);
    EXPECT_EQ(takeTranscript(), "");
}

}  // namespace
