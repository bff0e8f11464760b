// What a run changed in the values it carried, told to the user once when the run ends.
//
// Every change comes in as a note of one of the kValue... kinds of the driver contract: from a driver
// through its host, from a text side, or from the run's own fitting. The report counts each note
// against the input record in hand; a kind noted more than once for one value counts once, and a
// kind that concerns a whole record (extra values in a text record) once for the record. Its
// message names, for every kind that occurred, how many values it changed and the first records
// that had one.
#pragma once

#include "platform/win/win_types.h"
#include "quillmox/driver/value_notes.h"
#include "quillmox/side/side.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// How many record numbers the message names for each kind.
constexpr std::size_t kReportRecordsShown = 5;
// The first line of the message.
constexpr const char* kRunReportHeading = "Values changed by this transfer:";

class RunReport {
public:
    // Takes the notes of the program's parts for the report's lifetime.
    RunReport();
    RunReport(const RunReport&) = delete;
    RunReport& operator=(const RunReport&) = delete;

    // The input record (from 1) that the notes from now on belong to.
    void startRecord(std::uint32_t recordNumber);
    // Between these two, notes concern one value.
    void startValue() {
        inValue_ = true;
        valueKinds_.clear();
    }
    void endValue() {
        inValue_ = false;
        valueKinds_.clear();
    }
    // One changed value of the given kind.
    void note(std::int32_t kind);
    // Notes from now on are deferred until keepDeferredNotes counts them or dropDeferredNotes forgets
    // them: those of a read that may find no further record, and then only reads the last one again.
    void deferNotes() { deferring_ = true; }
    void keepDeferredNotes();
    void dropDeferredNotes();

    // How many values of the kind were changed.
    std::uint32_t count(std::int32_t kind) const;
    // The message; empty when the run changed nothing.
    std::string message() const;
    // Shows the message under the program's caption, when there is anything to tell.
    void show(HWND owner) const;

private:
    struct Tally {
        std::uint32_t values = 0;
        std::uint32_t lastRecord = 0;
        std::vector<std::uint32_t> records;  // the first kReportRecordsShown distinct records
        bool moreRecords = false;
    };
    static void take(void* report, std::int32_t kind);

    std::map<std::int32_t, Tally> tallies_;  // by kind, so the message lists them in the kinds' order
    std::uint32_t record_ = 0;
    bool inValue_ = false;
    std::vector<std::int32_t> valueKinds_;  // the kinds already noted for the value in hand
    bool deferring_ = false;
    std::vector<std::int32_t> deferred_;  // notes deferred, in their order
    ValueNoteScope scope_;
};
