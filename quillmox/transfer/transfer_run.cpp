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
#include <vector>

namespace {

constexpr const char* kMeterTitle = "Reconfiguring File";
constexpr UINT kSuccessStyle = MB_SYSTEMMODAL | MB_ICONINFORMATION;
constexpr const char* kUnwritableFormat =
    "Record %lu: the value for field %s cannot be written to the text file so that it reads back the "
    "same. Nothing has been written.";

// Fills output records from the current input record, link by link, newest link first. The fields
// of every link are looked for once, and found again by their places for each record.
class RecordFiller {
public:
    explicit RecordFiller(TransferJob& job) : job_(job), cuts_(job.outputCutsValues()) {
        for (const FieldLink& link : job.links()) {
            const bool fromInput = link.kind == LinkKind::InputField;
            places_.push_back({&link, fromInput ? job.inputFieldPlace(link.sourceText.c_str()) : -1,
                               job.outputFieldPlace(link.targetName.c_str())});
        }
    }

    // Puts every link's value into the output record.
    void fill(std::uint32_t recordNumber, OverflowTally& tally) {
        for (const Places& places : places_) {
            if (!fit(places))
                continue;
            job_.putOutputText(fitted_.c_str());
            if (cuts_ && targetIsNumeric(*places.link) && !value_.empty() && storedAsMark())
                tally.count(recordNumber);
        }
    }

    // The first link whose value the output cannot write so that it reads back the same.
    const FieldLink* unwritable() {
        for (const Places& places : places_)
            if (fit(places) && !job_.outputValueRoundTrips(fitted_.c_str()))
                return places.link;
        return nullptr;
    }

private:
    struct Places {
        const FieldLink* link;
        int input;
        int output;
    };

    // The fitted value of the link for the current input record; false when the output field
    // cannot be selected, which leaves it as it is.
    bool fit(const Places& places) {
        const FieldLink& link = *places.link;
        if (link.kind == LinkKind::InputField) {
            if (!job_.selectInputPlace(places.input) || !job_.getInputText(value_))
                value_.clear();
        } else {
            fetchValue(link, cuts_, value_);
        }
        if (value_.empty())
            fitted_.clear();
        else
            convertValue(link, value_, cuts_, fitted_);
        return job_.selectOutputPlace(places.output);
    }

    // True when the output holds the overflow mark for a value that was not the mark itself.
    bool storedAsMark() {
        job_.getOutputText(stored_);
        return isOverflowMark(withoutBlanks(stored_)) && !isOverflowMark(withoutBlanks(value_));
    }

    TransferJob& job_;
    const bool cuts_;
    std::vector<Places> places_;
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
