// The run: the date format, the erase question, and every input record into a new output record
// under the meter.
#include "quillmox/transfer/transfer_job.h"

#include "common/messages.h"
#include "common/progress_meter.h"
#include "platform/ui/window_core.h"
#include "quillmox/transfer/date_conversion.h"
#include "quillmox/transfer/overflow_tally.h"
#include "quillmox/transfer/value_fitting.h"
#include "resources/quillmox/quillmox_string_ids.h"

#include <algorithm>

namespace {

constexpr const char* kMeterTitle = "Reconfiguring File";
constexpr UINT kSuccessStyle = MB_SYSTEMMODAL | MB_ICONINFORMATION;
constexpr const char* kUnwritableFormat =
    "Record %lu: the value for field %s cannot be written to the text file so that it reads back the "
    "same. Nothing has been written.";

// Fills output records from the current input record, link by link, newest link first.
class RecordFiller {
public:
    explicit RecordFiller(TransferJob& job) : job_(job), cuts_(job.outputCutsValues()) {}

    // The fitted value of the link for the current input record; false when the output field
    // cannot be selected, which leaves it as it is.
    bool fit(const FieldLink& link) {
        if (link.kind == LinkKind::InputField) {
            if (!job_.selectInputField(link.sourceText.c_str()) || !job_.getInputText(value_))
                value_.clear();
        } else {
            fetchValue(link, cuts_, value_);
        }
        if (value_.empty())
            fitted_.clear();
        else
            convertValue(link, value_, cuts_, fitted_);
        return job_.selectOutputField(link.targetName.c_str());
    }

    // Puts every link's value into the output record.
    void fill(std::uint32_t recordNumber, OverflowTally& tally) {
        for (const FieldLink& link : job_.links()) {
            if (!fit(link))
                continue;
            job_.putOutputText(fitted_.c_str());
            if (cuts_ && targetIsNumeric(link) && !value_.empty() && storedAsMark())
                tally.count(recordNumber);
        }
    }

    // The first link whose value the output cannot write so that it reads back the same.
    const FieldLink* unwritable() {
        for (const FieldLink& link : job_.links())
            if (fit(link) && !job_.outputValueRoundTrips(fitted_.c_str()))
                return &link;
        return nullptr;
    }

private:
    // True when the output holds the overflow mark for a value that was not the mark itself.
    bool storedAsMark() {
        job_.getOutputText(stored_);
        return isOverflowMark(withoutBlanks(stored_)) && !isOverflowMark(withoutBlanks(value_));
    }

    TransferJob& job_;
    const bool cuts_;
    std::string value_;
    std::string fitted_;
    std::string stored_;
};

void askDateFormat(const TransferJob& job, HWND owner) {
    const auto& links = job.links();
    if (std::any_of(links.begin(), links.end(), targetIsDate))
        DialogBox(programInstance, kDateFormatTemplate, owner, DateFormatDialog);
}

// A text output is checked whole before anything is written: every value of every record must
// read back as written.
bool textValuesWritable(TransferJob& job, HWND owner) {
    if (!job.outputIsText())
        return true;
    RecordFiller filler(job);
    std::uint32_t recordNumber = 1;
    for (bool more = job.firstInputRecord(); more; more = job.nextInputRecord(), ++recordNumber) {
        const FieldLink* link = filler.unwritable();
        if (!link)
            continue;
        showRunWarning(owner, formatRunText(kUnwritableFormat, recordNumber, link->targetName));
        return false;
    }
    return true;
}

// The erase question; false when the run stops here.
bool settleExistingRecords(TransferJob& job, HWND owner) {
    if (job.outputRecordCount() == 0)
        return true;
    switch (askYesNoCancel(owner, kTextDeleteExisting)) {
    case IDYES:
        return job.eraseOutputRecords();
    case IDNO:
        return true;
    default:
        return false;
    }
}

}  // namespace

bool runTransfer(TransferJob& job, HWND owner) {
    askDateFormat(job, owner);
    if (!textValuesWritable(job, owner) || !settleExistingRecords(job, owner))
        return false;

    ProgressMeter meter;
    openMeter(&meter, programInstance, owner, job.inputRecordCount(), kMeterTitle);
    if (!job.firstInputRecord()) {
        closeMeter(&meter, 0);
        return false;
    }
    RecordFiller filler(job);
    OverflowTally tally;
    job.clearOutputRecord();
    std::uint32_t recordNumber = 1;
    for (;; ++recordNumber) {
        filler.fill(recordNumber, tally);
        // The output has shown why a record could not be written; going on would show it again for
        // every record left, and none of them would be written either.
        if (!job.appendOutputRecord() || stepMeter(&meter)) {
            job.finishOutput();
            closeMeter(&meter, 0);
            tally.report(owner);
            return false;
        }
        if (!job.nextInputRecord())
            break;
    }
    const bool finished = job.finishOutput();
    tally.report(owner);
    if (!finished) {
        closeMeter(&meter, 0);
        return false;
    }
    captionedMessage(owner, kTextReconfigureSuccessful, kTextProgramCaption, kSuccessStyle);
    closeMeter(&meter, 0);
    return true;
}
