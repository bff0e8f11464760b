// The numbers a run stored as their field's overflow mark: how many, and in which records first, so
// that the user learns of them before the run reports success.
#pragma once

#include "platform/win/win_types.h"

#include <cstdint>
#include <string>
#include <vector>

// How many record numbers the message names.
constexpr std::size_t kOverflowRecordsShown = 5;
constexpr const char* kOverflowFormat =
    "Values that did not fit their numeric fields: %lu, stored as the overflow mark (*), in records %s.";
constexpr UINT kRunWarningStyle = MB_SYSTEMMODAL | MB_ICONEXCLAMATION;

class OverflowTally {
public:
    // One value of the record (1-based input record number) stored as the mark.
    void count(std::uint32_t recordNumber);
    std::uint32_t values() const { return values_; }
    // The message text; empty when nothing was counted.
    std::string message() const;
    // Shows the message under the program's caption, when there is anything to tell.
    void report(HWND owner) const;

private:
    std::uint32_t values_ = 0;
    std::vector<std::uint32_t> records_;  // the first kOverflowRecordsShown distinct records
    bool moreRecords_ = false;
};

// The format with its one number and one text in place of %lu and %s.
std::string formatRunText(const char* format, std::uint32_t number, const std::string& text);
// Shows text under the program's caption with kRunWarningStyle.
void showRunWarning(HWND owner, const std::string& text);
