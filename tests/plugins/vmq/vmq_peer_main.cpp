// The peer tests' main: a run in which every test was skipped (its peer is missing) ends with 77, which
// CTest reports as skipped.
#include <gtest/gtest.h>

constexpr int kSkippedExitCode = 77;

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
    if (result == 0 && run.skipped_test_count() > 0 && run.successful_test_count() == 0)
        return kSkippedExitCode;
    return result;
}
