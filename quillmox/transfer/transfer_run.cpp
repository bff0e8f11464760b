// The run: the date format, the erase question, and every input record into a new output record
// under the meter.
#include "quillmox/transfer/transfer_job.h"

#include "common/messages.h"
#include "common/progress_meter.h"
#include "contract/driver_contract.h"
#include "platform/text/ascii_text.h"
#include "platform/ui/window_core.h"
#include "quillmox/driver/driver_host.h"
#include "quillmox/transfer/date_conversion.h"
#include "quillmox/transfer/decimal_comma.h"
#include "quillmox/transfer/run_report.h"
#include "quillmox/transfer/value_fitting.h"
#include "resources/quillmox/quillmox_string_ids.h"

#include <algorithm>
#include <vector>

namespace {

constexpr const char* kMeterTitle = "Reconfiguring File";
constexpr UINT kSuccessStyle = MB_SYSTEMMODAL | MB_ICONINFORMATION;

// Fills output records from the current input record, link by link, newest link first. The fields
// of every link are looked for once, and found again by their positions for each record. A value
// passes from the input to the output as a view, copied only where the run makes or fits it, and
// each link keeps what it made until the record is appended.
class RecordFiller {
public:
    explicit RecordFiller(TransferJob& job)
        : job_(job), input_(job.input()), output_(job.output()), cuts_(output_.cutsValues()) {
        const DateOrder tableDates = systemDateOrder();
        for (const FieldLink& link : job.links()) {
            const bool fromInput = link.kind == LinkKind::InputField;
            LinkPlan& plan = plans_.emplace_back();
            plan.link = &link;
            plan.input = fromInput ? input_.fieldPosition(link.sourceText.c_str()) : -1;
            plan.output = output_.fieldPosition(link.targetName.c_str());
            plan.dates = copiesTableDate(link, input_.isTable()) ? tableDates : dateOrder();
            plan.stored = job.copiesAsStored(link);
            plan.binary = !plan.stored && fromInput && job.copiesBinaryValues() && copiesBinaryValue(link);
            // Texts of the whole record would be read, and judged, for values that pass as stored.
            readsRecordTexts_ = readsRecordTexts_ && !plan.stored;
            plan.fitting = fittingOf(link, cuts_, output_.isTable());
            // Numbers pass between a decimal-comma text and the other side with their decimal sign
            // changed.
            plan.commaIn = fromInput && input_.decimalComma() && targetIsNumeric(link);
            plan.commaOut = output_.decimalComma() && sourceIsNumeric(link);
            plan.asIs = fromInput && plan.fitting == Fitting::AsIs && !plan.commaIn && !plan.commaOut;
            plan.marks = cuts_ && targetIsNumeric(link);
            lendsRecord_ = lendsRecord_ && !plan.binary && !plan.stored;
            // A memo's blanks and line ends are its text.
            if (fromInput && link.source.type == kFieldMemo)
                output_.keepValuesWhole(plan.output);
            outputPositions_.push_back(plan.output);
        }
        lent_.resize(plans_.size());
        // Values lent as they are need no zero byte after them: the input may give them where they lie.
        takesValuesAsTheyLie_ = lendsRecord_ && std::all_of(plans_.begin(), plans_.end(), [](const LinkPlan& plan) {
                                    return plan.link->kind != LinkKind::InputField || plan.asIs;
                                });
    }

    // Puts every link's value into the output record. A text output writes what it cannot hold as
    // its format allows, and notes it.
    void fill(RunReport& report) {
        // The input's values for the record in one call where it can give them so.
        texts_ = !readsRecordTexts_ ? nullptr : takesValuesAsTheyLie_ ? input_.recordValues() : input_.recordTexts();
        textCount_ = texts_ ? texts_->size() : 0;
        // An output that takes its values as lent is lent the whole record at once.
        if (lendsRecord_) {
            std::string_view* lent = lent_.data();
            for (LinkPlan& plan : plans_) {
                // An input value that goes on as it is passes without a look of its own.
                if (plan.asIs && texts_) {
                    *lent++ = recordText(plan);
                    continue;
                }
                report.startValue();
                *lent++ = fitted(plan);
                report.endValue();
            }
            output_.lendFieldTexts(lent_, outputPositions_);
            return;
        }
        for (LinkPlan& plan : plans_) {
            report.startValue();
            fillOne(plan);
            report.endValue();
        }
    }

private:
    // What the run does with one link, found out before the first record.
    struct LinkPlan {
        const FieldLink* link = nullptr;
        int input = -1;                   // the position of the input field, -1 for none
        int output = -1;                  // the position of the output field, -1 for none
        DateOrder dates = kMonthDayYear;  // the order a date is read in
        bool stored = false;              // the value passes as the input stores it
        bool binary = false;              // the bytes of a binary value pass as they are
        Fitting fitting = Fitting::AsIs;  // how fitting may change a value
        bool asIs = false;                // an input field's value, which fitting leaves as it is
        bool marks = false;               // the output may store its overflow mark for the value
        bool commaIn = false;             // a number of the input is read with a decimal comma
        bool commaOut = false;            // a number is written with a decimal comma
        std::string fetched;              // the value of a clock or constant link
        std::string fitted;               // a value fitting changed
        std::string pointed;              // a decimal-comma number with a decimal point
        std::string commaed;              // a number with a decimal comma
    };

    void fillOne(LinkPlan& plan) {
        // A value the driver does not copy as stored after all goes on as its text.
        if (plan.stored && input_.selectFieldAt(plan.input) && output_.selectFieldAt(plan.output) &&
            output_.copyStoredValue(input_, job_.keepsNumbers()))
            return;
        if (plan.binary) {
            if (input_.selectFieldAt(plan.input) && output_.selectFieldAt(plan.output))
                job_.copyBinaryValue(bytes_);
            return;
        }
        if (!fit(plan))
            return;
        output_.lendFieldText(fitted_);
        // The output may have stored the mark itself, for a number its decimals do not let fit.
        if (plan.marks && !value_.empty() && storedAsMark())
            noteValueChange(kValueOverflowMark);
    }

    // The fitted value of the link for the current input record into fitted_; false when the output
    // field cannot be selected, which leaves it as it is.
    bool fit(LinkPlan& plan) {
        fitted_ = fitted(plan);
        return output_.selectFieldAt(plan.output);
    }

    // The value of the link for the current input record (into value_), fitted.
    std::string_view fitted(LinkPlan& plan) {
        const FieldLink& link = *plan.link;
        if (link.kind == LinkKind::InputField) {
            if (texts_)
                value_ = recordText(plan);
            else if (!input_.selectFieldAt(plan.input) || !input_.fieldText(value_))
                value_ = kNoText;
        } else {
            fetchValue(link, cuts_, plan.fetched);
            value_ = plan.fetched;
        }
        if (plan.commaIn && pointNumberOf(value_, plan.pointed))
            value_ = plan.pointed;
        const std::string_view fitted = value_.empty() || plan.fitting == Fitting::AsIs
                                            ? value_
                                            : fitValue(link, plan.fitting, value_, plan.dates, plan.fitted);
        return plan.commaOut && commaNumberOf(fitted, plan.commaed) ? std::string_view(plan.commaed) : fitted;
    }

    // The link's input value among the record's texts.
    std::string_view recordText(const LinkPlan& plan) const {
        return static_cast<std::size_t>(plan.input) < textCount_ ? (*texts_)[static_cast<std::size_t>(plan.input)]
                                                                 : kNoText;
    }

    // True when the output holds the overflow mark for a value that was not the mark itself: as the
    // output tells it, or as its field reads back.
    bool storedAsMark() {
        if (const std::optional<bool> told = output_.putStoredMark())
            return *told;
        std::string_view stored;
        output_.fieldText(stored);
        return isOverflowMark(trimBlanks(stored)) && !isOverflowMark(trimBlanks(value_));
    }

    // The empty value, followed by its zero byte as every value is.
    static constexpr std::string_view kNoText = "";

    TransferJob& job_;
    Side& input_;
    Side& output_;
    const bool cuts_;
    std::vector<LinkPlan> plans_;
    const std::vector<std::string_view>* texts_ = nullptr;  // the input's values of the record, when it gives them so
    std::size_t textCount_ = 0;                             // how many
    std::string_view value_ = kNoText;                      // the link's value for the record
    std::string_view fitted_ = kNoText;                     // the value fitted: value_ itself, or the link's fitted
    bool lendsRecord_ = output_.keepsLentTexts();           // the record's values are lent in one call
    bool readsRecordTexts_ = true;                          // the input's texts are asked for the whole record
    bool takesValuesAsTheyLie_ = false;                     // and taken as recordValues gives them
    std::vector<std::string_view> lent_;                    // then the value of each link, fitted
    std::vector<int> outputPositions_;                      // and the position of each link's output field
    std::string bytes_;
};

// Asked only when a text goes into a date field: a table's dates and today's date need no order.
void askDateFormat(const TransferJob& job, HWND owner) {
    const auto& links = job.links();
    if (std::any_of(links.begin(), links.end(),
                    [&job](const FieldLink& link) { return readsTextDate(link, job.input().isTable()); }))
        DialogBox(programInstance, kDateFormatTemplate, owner, DateFormatDialog);
}

// The bytes of input records read and appended together when records move as they are stored.
constexpr std::size_t kStoredBlockBytes = std::size_t{64} * 1024;

enum class Copied { all, stopped, cancelled };

// Copies the input's records one by one from its current record on, or from the one after it when
// that one went into the output already: each link's value fitted into an output record, the record
// appended, the meter stepped. Stopped when the output cannot take a record (it has shown why;
// going on would show it again for every record left, none of them written either) or Cancel was
// pressed.
Copied copyRecords(TransferJob& job, RunReport& report, ProgressMeter& meter, bool currentCopied,
                   std::uint32_t& written) {
    RecordFiller filler(job);
    job.output().clearRecord();
    for (bool next = currentCopied;; next = true) {
        if (next) {
            // When there is no next record, the input reads its last record again, which changes
            // nothing the run carries.
            report.deferNotes();
            if (!job.input().nextRecord()) {
                report.dropDeferredNotes();
                return Copied::all;
            }
            report.startRecord(job.input().fileRecordNumber());
            report.keepDeferredNotes();
        }
        filler.fill(report);
        if (!job.output().appendRecord())
            return Copied::stopped;
        ++written;
        if (stepMeter(&meter))
            return Copied::cancelled;
    }
}

enum class Moved { all, stopped, cancelled, byRecords };

// Moves the input's records into the output as they are stored, a block of them at a time, where
// every output field takes the input's stored bytes at its position: each output record is the input
// record, as a copy field by field would make it. The meter is stepped for each record of a block
// before the block goes in, so that Cancel at a record's step leaves the records up to it in the
// output and no more, as a copy record by record does. Where a block cannot be read the records
// from there on go record by record, each told as that copy tells it; moved says whether the input's
// current record went in with those before.
Moved moveRecordsAsStored(TransferJob& job, ProgressMeter& meter, bool& moved, std::uint32_t& written) {
    std::vector<char> block(kStoredBlockBytes);
    std::uint32_t storedLength = 0;
    moved = false;
    for (std::uint32_t first = 1;; moved = true) {
        std::uint32_t copied = 0;
        const std::int32_t read = job.input().readStoredRecords(first, block, storedLength, copied);
        if (read < 0)
            return Moved::byRecords;
        if (read == 0)
            return Moved::all;
        std::uint32_t stepped = 0;
        bool cancelled = false;
        while (stepped < copied && !cancelled) {
            ++stepped;
            cancelled = stepMeter(&meter) != 0;
        }
        if (stepped > 0 && !job.output().appendStoredRecords(job.input(), block.data(), stepped))
            return Moved::stopped;
        written += stepped;
        if (cancelled)
            return Moved::cancelled;
        first += static_cast<std::uint32_t>(read);
    }
}

enum class ExistingRecords { stop, keep, replace };

// The erase question, asked when the output holds records.
ExistingRecords askAboutExistingRecords(TransferJob& job, HWND owner) {
    if (job.output().recordCount() == 0)
        return ExistingRecords::keep;
    switch (askYesNoCancel(owner, kTextDeleteExisting)) {
    case IDYES: return ExistingRecords::replace;
    case IDNO: return ExistingRecords::keep;
    default: return ExistingRecords::stop;
    }
}

// The run of an input without records: the output is readied, given what comes before records, and
// let go; true when that went well.
bool carryNoRecords(TransferJob& job) {
    if (!job.output().lockForWriting() || !job.output().prepareForRecords(false))
        return false;
    const bool done = job.holdSides() && job.output().writeHeading();
    return job.releaseSides() && done;
}

// Set by interruptRun for the run under way.
bool interrupted = false;

// A count with commas between its thousands: 146,228.
std::string countText(std::uint32_t count) {
    const std::string digits = std::to_string(count);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

// After a Cancel: lets go of the sides and says what the output holds of the run (empty when a
// release failed, which said why). Replacing a text output, an interrupt leaves it as it was;
// otherwise the records written stay.
std::string releaseCancelled(TransferJob& job, bool replacing, std::uint32_t written) {
    const std::string& name = job.outputName();
    if (interrupted && replacing && !job.output().isTable()) {
        job.output().releaseLeavingItAsItWas();
        job.input().release();
        return withArgument(kTextCancelledLeftAsItWas, name);
    }
    if (!job.releaseSides())
        return {};
    std::string text = withArgument(kTextCancelledKept, countText(written));
    text = withArgument(text.c_str(), countText(job.input().recordCount()));
    return withArgument(text.c_str(), name);
}

}  // namespace

void interruptRun() { interrupted = true; }

bool runTransfer(TransferJob& job, HWND owner) {
    interrupted = false;
    // What the drivers read of the settings holds for the whole run.
    const HostRunScope run;
    // An output one of whose files is one of the input's would change the input: said so before
    // any question, and before anything is written.
    if (const auto [output, input] = job.sharedFile(); !output.empty()) {
        std::string text = withArgument(kTextFileOfBothSides, output);
        showRunWarning(owner, withArgument(text.c_str(), input));
        return false;
    }
    // A table its driver must not change is said so before any question.
    if (!job.output().mayChange())
        return false;
    // An input without records is said so before any question; the run then does what a run does
    // with none: the output keeps what it holds, a new text gets its line of field names, and the
    // run has transferred every record there was.
    if (job.input().recordCount() == 0) {
        messageBox(owner, withArgument(kTextInputHoldsNoRecords, job.inputName()).c_str(), MB_ICONEXCLAMATION);
        return carryNoRecords(job);
    }
    askDateFormat(job, owner);
    // Nothing of the output is read for writing before it is locked: its records counted for the
    // question are those of the file the run then writes.
    if (!job.output().lockForWriting())
        return false;
    const ExistingRecords existing = askAboutExistingRecords(job, owner);
    if (existing == ExistingRecords::stop) {
        job.output().release();
        return false;
    }
    const bool replacing = existing == ExistingRecords::replace;
    if (!job.output().prepareForRecords(replacing))
        return false;

    if (!job.holdSides()) {
        job.releaseSides();
        return false;
    }
    RunReport report;
    ProgressMeter meter;
    openMeter(&meter, programInstance, owner, job.input().recordCount(), kMeterTitle);
    job.reachRecords();
    // What reading a record changes belongs to that record, counted under the input's own number for
    // it, which is known once the record is read.
    report.deferNotes();
    if (!job.input().firstRecord()) {
        job.releaseSides();
        closeMeter(&meter, 0);
        return false;
    }
    report.startRecord(job.input().fileRecordNumber());
    report.keepDeferredNotes();
    Moved moved = Moved::byRecords;
    bool currentCopied = false;
    std::uint32_t written = 0;
    if (job.copiesRecordsAsStored() && job.output().movesRecordsAsStoredFrom(job.input()))
        moved = moveRecordsAsStored(job, meter, currentCopied, written);
    const Copied copied = moved == Moved::byRecords   ? copyRecords(job, report, meter, currentCopied, written)
                          : moved == Moved::cancelled ? Copied::cancelled
                          : moved == Moved::stopped   ? Copied::stopped
                                                      : Copied::all;
    if (copied != Copied::all) {
        // What a Cancel left is told while the meter still shows, as the run's success is.
        if (copied != Copied::cancelled)
            job.releaseSides();
        else if (const std::string left = releaseCancelled(job, replacing, written); !left.empty())
            showRunInformation(owner, left);
        closeMeter(&meter, 0);
        report.show(owner);
        return false;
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
