/*
 * Counts, by kind, the values a run had to change, and words the totals for one closing message.
 * Notes arrive through the static take, which passes them to note; there they are put aside while
 * deferring_ is set, or else tallied under the record given to startRecord. Deferred notes reach
 * the tallies only through keepDeferredNotes, so they must be kept or dropped before count,
 * message or show is asked for the result.
 */
#include "quillmox/transfer/run_report.h"

#include "common/messages.h"
#include "contract/driver_contract.h"
#include "platform/resources/resources.h"
#include "platform/ui/window_core.h"

#include <algorithm>

namespace {

// What each kind did to its values, as the message's lines begin.
const char* kindText(std::int32_t kind) {
    switch (kind) {
    case kValueOverflowMark: return "Numbers too wide for their fields, stored as the overflow mark (*)";
    case kValueCut: return "Values cut to the length of their fields";
    case kValueNoNumber: return "Texts that are no number, stored empty";
    case kValueNoDate: return "Texts that are no possible date, stored empty";
    case kValueCharacterLacking: return "Values with characters the other code page lacks, written with \"?\" for them";
    case kValueLineBreakBlank: return "Values with line breaks the output cannot hold, written with blanks for them";
    case kValueMemoUnreadable: return "Memos that could not be read, taken as empty";
    case kValueExtraValues:
        return "Text records with more values than the file has fields, the rest given to the last field";
    case kValueMemoBytesLost: return "Memos with bytes their memo file cannot hold, written without them";
    case kValueUnwritable: return "Values the output cannot hold as they are, written as its format allows";
    case kValueUnclosed: return "Text values without their closing delimiter, read to the end of their line";
    case kValueZeroBytes:
        return "Values with zero bytes, read with blanks for them (empty where the first byte is one)";
    case kValueStoredNoDate: return "Stored dates that are no possible date, read as empty";
    case kValueUnknownType: return "Values of field types this program does not know, passed on as stored";
    case kValueNoLogical: return "Texts that are no logical value, stored as \"?\"";
    case kValueRounded: return "Numbers rounded to the field's decimals";
    case kValueFewerDecimals: return "Numbers too wide for the field's decimals, written with fewer decimals";
    case kValueAfterDelimiter: return "Text values with more after their closing delimiter, read with it";
    case kValueLineBeyondFields: return "Text lines longer than their fields, the rest left out";
    case kValueCutAtLimit: return "Values longer than the program holds, cut to its limit";
    default: return "Values changed in other ways";
    }
}

// Kinds that tell of a whole record, not of one of its values.
bool concernsRecord(std::int32_t kind) { return kind == kValueExtraValues || kind == kValueLineBeyondFields; }

std::string recordList(const std::vector<std::uint32_t>& records, bool more) {
    // Gives "record 7", "records 7, 9" or "records 7, 9 and later ones"; the singular needs a
    // single record and no later ones.
    std::string text = records.size() == 1 && !more ? "record " : "records ";
    for (std::size_t i = 0; i < records.size(); ++i)
        text += (i == 0 ? "" : ", ") + std::to_string(records[i]);
    if (more)
        text += " and later ones";
    return text;
}

}  // namespace

// The scope is handed this object's address, which take casts back, so the report must stay where
// it is while the scope can still call it.
RunReport::RunReport() : scope_(&RunReport::take, this) {}

void RunReport::take(void* report, std::int32_t kind) { static_cast<RunReport*>(report)->note(kind); }

void RunReport::startRecord(std::uint32_t recordNumber) {
    // Notes count under this number until the next call, so it must be set before the record's
    // first note.
    record_ = recordNumber;
    endValue();
}

void RunReport::keepDeferredNotes() {
    // Cleared before the replay, or note would put each kind aside again. The replayed notes count
    // under the record and value current now, not those at the time they were deferred.
    deferring_ = false;
    std::vector<std::int32_t> deferred;
    deferred.swap(deferred_);
    for (std::int32_t kind : deferred)
        note(kind);
}

void RunReport::dropDeferredNotes() {
    deferring_ = false;
    deferred_.clear();
}

void RunReport::note(std::int32_t kind) {
    if (deferring_) {
        deferred_.push_back(kind);
        return;
    }
    // Within one value a repeated kind counts once; outside a value this check is skipped.
    if (inValue_) {
        if (std::find(valueKinds_.begin(), valueKinds_.end(), kind) != valueKinds_.end())
            return;
        valueKinds_.push_back(kind);
    }
    // Creates the tally on a kind's first note. Repeats within a value have returned by now and a
    // new tally always gets its first count below, so an entry never stands at 0 and an empty
    // tallies_ means nothing to tell.
    Tally& tally = tallies_[kind];
    // Only the last record is compared, which relies on a record's notes coming together. The test
    // of values keeps a fresh tally's lastRecord from passing for a counted record.
    const bool recordCounted = tally.values != 0 && tally.lastRecord == record_;
    // For these kinds the total is thus a number of records, not of notes.
    if (recordCounted && concernsRecord(kind))
        return;
    ++tally.values;
    tally.lastRecord = record_;
    if (recordCounted)
        return;
    // Reached only for a record new to this kind: values cut in records 4, 4 and 9 give a total of
    // 3 but list 4 and 9. Once the list is full, a further record only sets moreRecords, while the
    // total goes on growing.
    if (tally.records.size() < kReportRecordsShown)
        tally.records.push_back(record_);
    else
        tally.moreRecords = true;
}

std::uint32_t RunReport::count(std::int32_t kind) const {
    // Looks up with find, as operator[] would add an empty tally that message would then report.
    auto found = tallies_.find(kind);
    return found == tallies_.end() ? 0 : found->second.values;
}

std::string RunReport::message() const {
    if (tallies_.empty())
        return {};
    std::string text = kRunReportHeading;
    // One line for each kind, such as "Values cut to the length of their fields: 3, in records 4,
    // 9."
    for (const auto& [kind, tally] : tallies_)
        text += std::string("\n") + kindText(kind) + ": " + std::to_string(tally.values) + ", in " +
                recordList(tally.records, tally.moreRecords) + ".";
    return text;
}

void RunReport::show(HWND owner) const {
    if (!tallies_.empty())
        showRunWarning(owner, message());
}
