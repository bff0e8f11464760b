// The run: the date format, the erase question, and every input record into a new output record
// under the meter.
#include "quillmox/transfer/transfer_job.h"

#include "common/messages.h"
#include "common/progress_meter.h"
#include "platform/text/ascii_text.h"
#include "platform/ui/window_core.h"
#include "quillmox/driver/driver_abi.h"
#include "quillmox/driver/driver_host.h"
#include "quillmox/transfer/date_conversion.h"
#include "quillmox/transfer/run_report.h"
#include "quillmox/transfer/value_fitting.h"
#include "resources/quillmox/quillmox_string_ids.h"

#include <algorithm>
#include <vector>

namespace {

constexpr const char* kMeterTitle = "Reconfiguring File";
constexpr UINT kSuccessStyle = MB_SYSTEMMODAL | MB_ICONINFORMATION;

// Fills output records from the current input record, link by link, newest link first. The fields
// of every link are looked for once, and found again by their places for each record.
class RecordFiller {
public:
    explicit RecordFiller(TransferJob& job)
        : job_(job), input_(job.input()), output_(job.output()), cuts_(output_.cutsValues()) {
        const DateOrder tableDates = systemDateOrder();
        for (const FieldLink& link : job.links()) {
            const bool fromInput = link.kind == LinkKind::InputField;
            places_.push_back({&link, fromInput ? input_.fieldPlace(link.sourceText.c_str()) : -1,
                               output_.fieldPlace(link.targetName.c_str()),
                               copiesTableDate(link, input_.isTable()) ? tableDates : dateOrder(),
                               fromInput && job.copiesBinaryValues() && copiesBinaryValue(link)});
        }
    }

    // Puts every link's value into the output record. A text output writes what it cannot hold as
    // its format allows, and notes it.
    void fill(RunReport& report) {
        for (const Places& places : places_) {
            report.startValue();
            fillOne(places);
            report.endValue();
        }
    }

private:
    struct Places {
        const FieldLink* link;
        int input;
        int output;
        DateOrder dates;  // the order a date is read in
        bool binary;  // the bytes of a binary value pass as they are
    };

    void fillOne(const Places& places) {
        if (places.binary) {
            if (input_.selectPlace(places.input) && output_.selectPlace(places.output))
                job_.copyBinaryValue(bytes_);
            return;
        }
        if (!fit(places))
            return;
        output_.putText(fitted_->c_str());
        // The output may have stored the mark itself, for a number its decimals do not let fit.
        if (cuts_ && targetIsNumeric(*places.link) && !value_.empty() && storedAsMark())
            noteValueChange(kValueOverflowMark);
    }

    // The fitted value of the link for the current input record; false when the output field
    // cannot be selected, which leaves it as it is.
    bool fit(const Places& places) {
        const FieldLink& link = *places.link;
        if (link.kind == LinkKind::InputField) {
            if (!input_.selectPlace(places.input) || !input_.getText(value_))
                value_.clear();
        } else {
            fetchValue(link, cuts_, value_);
        }
        fitted_ = value_.empty() ? &value_ : &convertValue(link, value_, cuts_, places.dates, converted_);
        return output_.selectPlace(places.output);
    }

    // True when the output holds the overflow mark for a value that was not the mark itself: as the
    // output tells it, or as its field reads back.
    bool storedAsMark() {
        if (const std::optional<bool> told = output_.putStoredMark())
            return *told;
        output_.getText(stored_);
        return isOverflowMark(trimBlanks(stored_)) && !isOverflowMark(trimBlanks(value_));
    }

    TransferJob& job_;
    Side& input_;
    Side& output_;
    const bool cuts_;
    std::vector<Places> places_;
    std::string value_;
    std::string converted_;  // a value fitting changed
    const std::string* fitted_ = &value_;  // the value fitted: value_ itself, or converted_
    std::string stored_;
    std::string bytes_;
};

// Asked only when a text goes into a date field: a table's dates and today's date need no order.
void askDateFormat(const TransferJob& job, HWND owner) {
    const auto& links = job.links();
    if (std::any_of(links.begin(), links.end(),
                    [&job](const FieldLink& link) { return readsTextDate(link, job.input().isTable()); }))
        DialogBox(programInstance, kDateFormatTemplate, owner, DateFormatDialog);
}

enum class ExistingRecords { stop, keep, replace };

// The erase question, asked when the output holds records.
ExistingRecords askAboutExistingRecords(TransferJob& job, HWND owner) {
    if (job.output().recordCount() == 0)
        return ExistingRecords::keep;
    switch (askYesNoCancel(owner, kTextDeleteExisting)) {
    case IDYES:
        return ExistingRecords::replace;
    case IDNO:
        return ExistingRecords::keep;
    default:
        return ExistingRecords::stop;
    }
}

}  // namespace

bool runTransfer(TransferJob& job, HWND owner) {
    // What the drivers read of the settings holds for the whole run.
    const HostRunScope run;
    // A table its driver must not change is said so before any question.
    if (!job.output().mayChange())
        return false;
    askDateFormat(job, owner);
    const ExistingRecords existing = askAboutExistingRecords(job, owner);
    if (existing == ExistingRecords::stop || !job.output().prepareForRecords(existing == ExistingRecords::replace))
        return false;

    if (!job.holdSides()) {
        job.releaseSides();
        return false;
    }
    RunReport report;
    ProgressMeter meter;
    openMeter(&meter, programInstance, owner, job.input().recordCount(), kMeterTitle);
    std::uint32_t recordNumber = 1;
    report.startRecord(recordNumber);
    if (!job.input().firstRecord()) {
        job.releaseSides();
        closeMeter(&meter, 0);
        return false;
    }
    RecordFiller filler(job);
    job.output().clearRecord();
    for (;;) {
        filler.fill(report);
        // The output has shown why a record could not be written; going on would show it again for
        // every record left, and none of them would be written either.
        if (!job.output().appendRecord() || stepMeter(&meter)) {
            job.releaseSides();
            closeMeter(&meter, 0);
            report.show(owner);
            return false;
        }
        // What reading the next record changes belongs to that record; when there is none, the
        // input reads its last record again, which changes nothing the run carries.
        report.startRecord(++recordNumber);
        report.holdNotes();
        if (!job.input().nextRecord()) {
            report.dropHeldNotes();
            break;
        }
        report.keepHeldNotes();
    }
    // An input another program took away in the middle was not copied whole.
    const bool finished = job.releaseSides() && !job.input().broken();
    report.show(owner);
    if (!finished) {
        closeMeter(&meter, 0);
        return false;
    }
    captionedMessage(owner, kTextReconfigureSuccessful, kTextProgramCaption, kSuccessStyle);
    closeMeter(&meter, 0);
    return true;
}
