/*
 * Counts the values a run stored as the overflow mark and builds one warning from them: count
 * gathers the total and the first few record numbers, message joins them, and report shows the
 * result.
 */
#include "quillmox/transfer/overflow_tally.h"

#include "common/messages.h"
#include "platform/resources/resources.h"
#include "platform/ui/window_core.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

void OverflowTally::count(std::uint32_t recordNumber) {
    ++values_;
    // Comparing with the last entry alone is enough while a record's values are counted together,
    // as with 4, 4, 9.
    if (!records_.empty() && records_.back() == recordNumber)
        return;
    if (records_.size() < kOverflowRecordsShown)
        records_.push_back(recordNumber);
    else
        moreRecords_ = true;
}

std::string OverflowTally::message() const {
    if (values_ == 0)
        return {};
    std::string records;
    for (std::uint32_t record : records_)
        records += (records.empty() ? "" : ", ") + std::to_string(record);
    if (moreRecords_)
        records += ", ...";
    return formatRunText(kOverflowFormat, values_, records);
}

void OverflowTally::report(HWND owner) const {
    if (values_ != 0)
        showRunWarning(owner, message());
}

std::string formatRunText(const char* format, std::uint32_t number, const std::string& text) {
    constexpr std::size_t kNumberDigits = 10;
    // For one number and one text this is sure to hold the result: the format's own length, ten
    // digits (4294967295 is the largest 32-bit number), the text and the closing zero.
    std::string out(std::strlen(format) + kNumberDigits + text.size() + 1, '\0');
    int size = std::snprintf(out.data(), out.size(), format, static_cast<unsigned long>(number), text.c_str());
    out.resize(size < 0 ? 0 : std::min(static_cast<std::size_t>(size), out.size() - 1));
    return out;
}

void showRunWarning(HWND owner, const std::string& text) {
    char caption[kCaptionedTextSize];
    LoadString(programInstance, kTextProgramCaption, caption, sizeof caption);
    MessageBox(owner, text.c_str(), caption, kRunWarningStyle);
}
