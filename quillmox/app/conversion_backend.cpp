#include "quillmox/app/conversion_backend.h"

#include "common/messages.h"
#include "platform/ui/dialog_rules.h"
#include "platform/ui/user_actions.h"
#include "platform/ui/window_model.h"
#include "quillmox/app/dry_run.h"
#include "quillmox/app/main_dialog.h"
#include "quillmox/ascii/ascii_options_dialog.h"
#include "quillmox/match/match_fields_dialog.h"
#include "quillmox/transfer/date_conversion.h"
#include "quillmox/transfer/run_report.h"
#include "quillmox/transfer/transfer_job.h"
#include "resources/quillmox/quillmox_string_ids.h"

#include <csignal>
#include <cstdio>
#include <initializer_list>
#include <unistd.h>
#include <utility>

namespace {

constexpr int kWholePercent = 100;

// Set by the first interrupt; the next one ends the program as usual.
volatile std::sig_atomic_t interrupted = 0;

extern "C" void noteInterrupt(int) { interrupted = 1; }

int dateOrderButton(DateOrderChoice order) {
    switch (order) {
    case DateOrderChoice::MonthDayYear: return kMonthDayYearButton;
    case DateOrderChoice::DayMonthYear: return kDayMonthYearButton;
    case DateOrderChoice::YearMonthDay: return kYearMonthDayButton;
    case DateOrderChoice::System: break;
    }
    return kSystemFormatButton;
}

void clickControl(HWND dialog, int id) {
    if (HWND control = GetDlgItem(dialog, id))
        userClick(control);
}

// Gives a radio button or check box the check, clicking it when it has not.
void checkControl(HWND dialog, int id, bool checked) {
    if ((IsDlgButtonChecked(dialog, id) == BST_CHECKED) != checked)
        clickControl(dialog, id);
}

// Chooses a button for a character the dialog names, else types it into the Other box.
void chooseCharacter(HWND dialog, char character, std::initializer_list<std::pair<char, int>> buttons, int otherButton,
                     int otherEdit) {
    for (const auto& [named, button] : buttons) {
        if (character == named) {
            clickControl(dialog, button);
            return;
        }
    }
    clickControl(dialog, otherButton);
    userType(GetDlgItem(dialog, otherEdit), std::string(1, character));
}

void chooseTextLayout(HWND dialog, const TextChoices& text) {
    if (text.delimited())
        clickControl(dialog, kDelimitedButton);
    if (text.headerLine)
        checkControl(dialog, kFieldNamesLineBox, *text.headerLine);
    if (text.separator) {
        chooseCharacter(dialog, *text.separator, {{',', kCommasButton}, {'.', kDotsButton}, {'\t', kTabsButton}},
                        kOtherSeparatorButton, kSeparatorEdit);
    }
    if (text.delimiter) {
        chooseCharacter(dialog, *text.delimiter, {{'"', kQuotesButton}, {'\0', kNothingButton}}, kOtherDelimiterButton,
                        kDelimiterEdit);
    }
    if (text.decimalComma)
        checkControl(dialog, kDecimalCommaBox, true);
    if (text.codePage)
        clickControl(dialog, characterSetButton(*text.codePage));
}

// Cancel, or the system menu's Close when the dialog has no Cancel button.
void cancel(HWND dialog) {
    if (HWND control = GetDlgItem(dialog, IDCANCEL)) {
        userClick(control);
    } else {
        userClose(dialog);
    }
}

}  // namespace

ConversionBackend::ConversionBackend(const char* programName, const ConversionRequest& conversion,
                                     const DryRunFiles* dryRun)
    : program_(programName), request_(conversion), dryRun_(dryRun), progressOnTerminal_(isatty(STDERR_FILENO) == 1) {
    struct sigaction action {};
    action.sa_handler = noteInterrupt;
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

ConversionBackend::~ConversionBackend() { std::signal(SIGINT, SIG_DFL); }

void ConversionBackend::waitForUser() {
    const HWND active = GetActiveWindow();
    const Window* window = findWindow(active);
    if (window == nullptr) {
        PostQuitMessage(kExitCancelled);
        return;
    }
    if (answered_[active]) {
        cancel(active);
        return;
    }
    answered_[active] = true;
    answer(active, window->templateName);
}

void ConversionBackend::answer(HWND dialog, const std::string& templateName) {
    if (templateName == kAsciiOptionsTemplate) {
        chooseTextLayout(dialog, request_.text);
        clickControl(dialog, IDOK);
    } else if (templateName == kMatchFieldsTemplate) {
        answerMatchFields(dialog);
    } else if (templateName == kDateFormatTemplate) {
        clickControl(dialog, dateOrderButton(request_.dateOrder));
        if (request_.century) {
            userType(GetDlgItem(dialog, kCenturyBox), std::to_string(*request_.century));
        }
        clickControl(dialog, IDOK);
    } else {
        // The main dialog, or any other, waits for its user only when the conversion cannot go on;
        // before Match Fields, because a name was refused.
        refusedNames_ = refusedNames_ || (templateName == kMainDialogTemplate && !matchFieldsStarted_);
        cancel(dialog);
    }
}

void ConversionBackend::answerMatchFields(HWND dialog) {
    const auto entries = [dialog](int list) { return SendDlgItemMessage(dialog, list, LB_GETCOUNT, 0, 0); };
    const bool inputHasNone = entries(kInputFieldList) <= kSpecialEntryCount;
    // Match Fields said why a side has none, or its file did as it opened.
    if (entries(kLinkedList) > 0 || (!inputHasNone && entries(kOutputFieldList) > 0)) {
        clickControl(dialog, kConvertButton);
        return;
    }
    cancel(dialog);
}

int ConversionBackend::messageBox(HWND owner, const std::string& text, const std::string& caption, UINT style) {
    if (text == resourceText(kTextDeleteExisting)) {
        switch (request_.existing) {
        case ExistingRecords::Append: return IDNO;
        case ExistingRecords::Replace: return IDYES;
        case ExistingRecords::Refuse:
            endProgressLine();
            std::fprintf(stderr,
                         "%s: %s already holds records: give --append to add to them or --replace to replace them\n",
                         program_.c_str(), request_.outputName.c_str());
            refusedExisting_ = true;
            return IDCANCEL;
        }
    }
    endProgressLine();
    changedValues_ = changedValues_ || text.rfind(kRunReportHeading, 0) == 0;
    std::string shown = dryRun_ == nullptr                                 ? text
                        : text == resourceText(kTextReconfigureSuccessful) ? kDryRunSuccessText
                                                                           : dryRun_->withUsersNames(text);
    for (std::size_t at = shown.find('\n'); at != std::string::npos; at = shown.find('\n', at + 1)) {
        shown.insert(at + 1, "  ");
    }
    // The programs' own captions say nothing on a terminal; a function's or library's name does.
    if (!caption.empty() && caption != kMessageCaption && caption != resourceText(kTextProgramCaption)) {
        shown = caption + ": " + shown;
    }
    if (text == resourceText(kTextNoFieldsSelected)) {
        shown += ": no field of " + request_.outputName + " has the name of a field of " + request_.inputName;
    }
    std::fprintf(stderr, "%s: %s\n", program_.c_str(), shown.c_str());
    // A question the conversion has no answer for is declined, as Escape declines it; a box that
    // Escape leaves open (Abort, Retry, Ignore) is aborted.
    const int declined = escapeResult(style);
    return declined != 0 ? declined : IDABORT;
}

void ConversionBackend::dialogStarted(HWND dialog) {
    const Window* started = findWindow(dialog);
    // A text output replaced is written as a new one, its fields the input's.
    if (started != nullptr && started->templateName == kMainDialogTemplate &&
        request_.existing == ExistingRecords::Replace) {
        if (SideLayouts* layouts = sideLayouts(dialog))
            layouts->outputWrittenAsNew = true;
    }
    if (started != nullptr && started->templateName == kMatchFieldsTemplate)
        matchFieldsStarted_ = true;
}

void ConversionBackend::windowChanged(HWND window, Change what) {
    if (what != Change::Meter)
        return;
    const Window* meter = findWindow(window);
    if (meter == nullptr)
        return;
    if (interrupted) {
        // The run says what it leaves of the output (kTextCancelledKept).
        interrupted = 0;
        endProgressLine();
        interruptRun();
        cancel(meter->parent);
        return;
    }
    showProgress(meter->meterCount, meter->meterTotal);
}

void ConversionBackend::meterOpened(HWND meterDialog, const std::string& title, std::uint32_t total) {
    meterTitle_ = title;
    shownPercent_ = -1;
    showProgress(0, total);
}

void ConversionBackend::meterClosed(HWND meterDialog, std::uint32_t steps) { endProgressLine(); }

void ConversionBackend::showProgress(std::uint32_t count, std::uint32_t total) {
    if (!progressOnTerminal_)
        return;
    const int percent =
        total == 0 ? kWholePercent : static_cast<int>(static_cast<std::uint64_t>(count) * kWholePercent / total);
    if (percent == shownPercent_)
        return;
    shownPercent_ = percent;
    std::fprintf(stderr, "\r%s: %3d%% (%u of %u records)", meterTitle_.c_str(), percent, count, total);
    std::fflush(stderr);
}

void ConversionBackend::endProgressLine() {
    if (shownPercent_ < 0)
        return;
    shownPercent_ = -1;
    if (progressOnTerminal_)
        std::fputc('\n', stderr);
}
