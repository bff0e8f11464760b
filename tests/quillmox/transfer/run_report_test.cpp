// The run's report: notes from anywhere, counted against the record in hand, told in one message.
#include "quillmox/transfer/run_report.h"

#include "contract/driver_contract.h"

#include <gtest/gtest.h>

namespace {

TEST(RunReportTest, NothingChangedTellsNothing) {
    RunReport report;
    report.startRecord(1);
    EXPECT_EQ(report.message(), "");
}

TEST(RunReportTest, EveryKindWithItsCountAndFirstRecords) {
    RunReport report;
    for (std::uint32_t record = 1; record <= 7; ++record) {
        report.startRecord(record);
        // Two values of one record count twice, the record once.
        noteValueChange(kValueCut);
        noteValueChange(kValueCut);
        if (record == 4)
            noteValueChange(kValueNoDate);
    }
    report.startRecord(9);
    // Extra values concern the record: however many, it counts once.
    noteValueChange(kValueExtraValues);
    noteValueChange(kValueExtraValues);
    noteValueChange(42);  // a kind newer than this program
    EXPECT_EQ(
        report.message(),
        "Values changed by this transfer:\n"
        "Values cut to the length of their fields: 14, in records 1, 2, 3, 4, 5 and later ones.\n"
        "Texts that are no possible date, stored empty: 1, in record 4.\n"
        "Text records with more values than the file has fields, the rest given to the last field: 1, in record 9.\n"
        "Values changed in other ways: 1, in record 9.");
}

TEST(RunReportTest, AKindNotedTwiceForOneValueCountsOnce) {
    RunReport report;
    report.startRecord(3);
    report.startValue();
    // The run marks a number, and the driver that stores it says so too.
    noteValueChange(kValueOverflowMark);
    noteValueChange(kValueOverflowMark);
    noteValueChange(kValueCharacterLacking);
    report.endValue();
    noteValueChange(kValueOverflowMark);
    EXPECT_EQ(report.count(kValueOverflowMark), 2u);
    EXPECT_EQ(report.count(kValueCharacterLacking), 1u);
}

TEST(RunReportTest, NotesReachOnlyTheReportInPlace) {
    {
        RunReport report;
        {
            RunReport inner;
            noteValueChange(kValueCut);
            EXPECT_EQ(inner.count(kValueCut), 1u);
        }
        noteValueChange(kValueNoNumber);
        EXPECT_EQ(report.count(kValueCut), 0u);
        EXPECT_EQ(report.count(kValueNoNumber), 1u);
    }
    noteValueChange(kValueCut);  // outside a run: dropped
}

}  // namespace
