#include "quillmox/match/match_fields_dialog.h"

#include "common/messages.h"
#include "platform/text/ascii_text.h"
#include "platform/ui/procedure_state.h"
#include "platform/ui/window_core.h"
#include "quillmox/file_choice/file_choice.h"
#include "quillmox/match/name_list.h"
#include "quillmox/match/static_data_dialog.h"
#include "quillmox/transfer/transfer_job.h"
#include "resources/quillmox/quillmox_string_ids.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// One entry of the linked list: the source text and the output field name it shows, kept whole so
// that UnMatch undoes exactly that link whatever the texts contain.
struct LinkedEntry {
    std::string sourceText;
    std::string targetName;
};

std::string entryText(HWND dialog, int listId, LRESULT index) {
    const LRESULT length = SendDlgItemMessage(dialog, listId, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
    SendDlgItemMessage(dialog, listId, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    return text;
}

LRESULT selectedEntry(HWND dialog, int listId) { return SendDlgItemMessage(dialog, listId, LB_GETCURSEL, 0, 0); }

void deleteEntry(HWND dialog, int listId, LRESULT index) {
    SendDlgItemMessage(dialog, listId, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
}

// The index of the input field entry whose whole text is the name: written exactly so, else ignoring
// case; LB_ERR when none.
LRESULT findInputField(HWND dialog, const std::string& name) {
    const LRESULT count = SendDlgItemMessage(dialog, kInputFieldList, LB_GETCOUNT, 0, 0);
    LRESULT otherCase = LB_ERR;
    for (LRESULT i = kSpecialEntryCount; i < count; ++i) {
        const std::string entry = entryText(dialog, kInputFieldList, i);
        if (entry == name)
            return i;
        if (otherCase == LB_ERR && equalIgnoringAsciiCase(entry, name))
            otherCase = i;
    }
    return otherCase;
}

void noFieldsSelected(HWND dialog) {
    MessageBeep(0);
    warningMessage(dialog, kTextNoFieldsSelected);
}

// The input field each output field is linked to at once, if any. An output made from the input's
// structure is linked field by field to the fields it was made from, whatever names it gave them.
// Otherwise equal names are linked: first the names written exactly alike, then, among the fields
// left, names that differ only in the case of their letters, so that no pair of exact names is
// broken for one that differs in case. Each input field is linked at most once; among several of
// one name the last in input order is taken.
std::vector<std::optional<std::string>> automaticSources(const TransferJob& job,
                                                         const std::vector<std::string>& inputNames,
                                                         const std::vector<std::string>& outputNames) {
    const std::vector<std::string>& madeFrom = job.outputFieldSources();
    if (!madeFrom.empty())
        return {madeFrom.begin(), madeFrom.end()};
    NameList unmatched;
    for (const std::string& name : inputNames)
        unmatched.pushFront(name);
    std::vector<std::optional<std::string>> sources(outputNames.size());
    for (std::size_t i = 0; i < outputNames.size(); ++i)
        sources[i] = unmatched.takeExactName(outputNames[i]);
    for (std::size_t i = 0; i < outputNames.size(); ++i)
        if (!sources[i])
            sources[i] = unmatched.takeByName(outputNames[i]);
    return sources;
}

// What one Match Fields dialog holds while it is open: its job and its linked entries in list order.
class MatchFields : public ProcedureState {
public:
    explicit MatchFields(HWND dialog) : dialog_(dialog) {}

    void open(MatchFieldsRequest& request);
    void matchSelected();
    void unmatchSelected();
    bool convertPressed();

private:
    void addLinkedEntry(const std::string& sourceText, const std::string& targetName);

    HWND dialog_;
    MatchFieldsRequest* request_ = nullptr;
    std::unique_ptr<TransferJob> job_;
    std::vector<LinkedEntry> linkedEntries_;
};

void MatchFields::addLinkedEntry(const std::string& sourceText, const std::string& targetName) {
    addListText(dialog_, kLinkedList, (sourceText + kLinkSeparator + targetName).c_str());
    linkedEntries_.push_back({sourceText, targetName});
}

void MatchFields::open(MatchFieldsRequest& request) {
    request_ = &request;
    const std::uint64_t shownBefore = shownMessageCount();
    std::string inputLibrary;
    std::string outputLibrary;
    driverForFile(dialog_, request.inputName.c_str(), inputLibrary);
    driverForFile(dialog_, request.outputName.c_str(), outputLibrary);
    job_ = std::make_unique<TransferJob>(request.inputName.c_str(), inputLibrary.c_str(), request.inputOptions,
                                         request.outputName.c_str(), outputLibrary.c_str(), request.outputOptions,
                                         request.maintainKeys, request.textOutputFields);
    SetDlgItemText(dialog_, kInputNameLabel, request.inputName.c_str());
    SetDlgItemText(dialog_, kOutputNameLabel, request.outputName.c_str());

    addListResourceText(dialog_, kInputFieldList, kTextStaticData);
    addListResourceText(dialog_, kInputFieldList, kTextSystemDate);
    addListResourceText(dialog_, kInputFieldList, kTextSystemTime);
    const std::vector<std::string> inputNames = job_->input().fieldNames();
    for (const std::string& name : inputNames)
        addListText(dialog_, kInputFieldList, name.c_str());
    const std::vector<std::string> outputNames = job_->output().fieldNames();
    const std::vector<std::optional<std::string>> sources = automaticSources(*job_, inputNames, outputNames);
    // The Don't Erase box is clear, so a linked input leaves its list.
    for (std::size_t i = 0; i < outputNames.size(); ++i) {
        const std::string& outputName = outputNames[i];
        if (!sources[i]) {
            addListText(dialog_, kOutputFieldList, outputName.c_str());
            continue;
        }
        const std::string& inputName = *sources[i];
        addLinkedEntry(inputName, outputName);
        const LRESULT entry = findInputField(dialog_, inputName);
        if (entry != LB_ERR)
            deleteEntry(dialog_, kInputFieldList, entry);
        job_->addLink(inputName.c_str(), outputName.c_str(), LinkKind::InputField);
    }
    if (SendDlgItemMessage(dialog_, kOutputFieldList, LB_GETCOUNT, 0, 0) > 0) {
        SendDlgItemMessage(dialog_, kInputFieldList, LB_SETCURSEL, 0, 0);
    }
    // A side without fields, of which its file said nothing as it opened, is said so.
    if ((inputNames.empty() || outputNames.empty()) && shownMessageCount() == shownBefore) {
        const std::string& name = inputNames.empty() ? request.inputName : request.outputName;
        warningText(dialog_, withArgument(kTextNoFields, name).c_str());
    }
}

void MatchFields::matchSelected() {
    const LRESULT input = selectedEntry(dialog_, kInputFieldList);
    const LRESULT output = selectedEntry(dialog_, kOutputFieldList);
    if (input == LB_ERR || output == LB_ERR) {
        noFieldsSelected(dialog_);
        return;
    }
    std::string sourceText = entryText(dialog_, kInputFieldList, input);
    const std::string targetName = entryText(dialog_, kOutputFieldList, output);
    LinkKind kind = LinkKind::InputField;
    if (resourceTextEquals(sourceText.c_str(), kTextStaticData) == 0) {
        if (DialogBoxParam(programInstance, kStaticDataTemplate, dialog_, StaticDataDialog,
                           reinterpret_cast<LPARAM>(&sourceText)) != IDOK) {
            return;
        }
        kind = LinkKind::StaticText;
    } else if (resourceTextEquals(sourceText.c_str(), kTextSystemDate) == 0) {
        kind = LinkKind::SystemDate;
    } else if (resourceTextEquals(sourceText.c_str(), kTextSystemTime) == 0) {
        kind = LinkKind::SystemTime;
    }
    job_->addLink(sourceText.c_str(), targetName.c_str(), kind);
    addLinkedEntry(sourceText, targetName);
    if (IsDlgButtonChecked(dialog_, kDontEraseBox) != BST_CHECKED && kind == LinkKind::InputField) {
        deleteEntry(dialog_, kInputFieldList, input);
    }
    deleteEntry(dialog_, kOutputFieldList, output);
}

void MatchFields::unmatchSelected() {
    const LRESULT selected = selectedEntry(dialog_, kLinkedList);
    if (selected == LB_ERR || static_cast<std::size_t>(selected) >= linkedEntries_.size()) {
        noFieldsSelected(dialog_);
        return;
    }
    const LinkedEntry entry = linkedEntries_[static_cast<std::size_t>(selected)];
    addListText(dialog_, kOutputFieldList, entry.targetName.c_str());
    // System Date, System Time and inputs kept by Don't Erase are already listed; constants never are.
    if (!job_->isStaticTextLink(entry.sourceText.c_str(), entry.targetName.c_str()) &&
        SendDlgItemMessage(dialog_, kInputFieldList, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(entry.sourceText.c_str())) == LB_ERR) {
        addListText(dialog_, kInputFieldList, entry.sourceText.c_str());
    }
    job_->removeLink(entry.sourceText.c_str(), entry.targetName.c_str());
    deleteEntry(dialog_, kLinkedList, selected);
    linkedEntries_.erase(linkedEntries_.begin() + selected);
}

bool MatchFields::convertPressed() {
    if (!job_->hasLinks()) {
        noFieldsSelected(dialog_);
        return false;
    }
    const bool done = runTransfer(*job_, dialog_);
    request_->reachedRecords = request_->reachedRecords || job_->reachedRecords();
    return done;
}

}  // namespace

BOOL MatchFieldsDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        makeProcedureState<MatchFields>(dialog, dialog)->open(*reinterpret_cast<MatchFieldsRequest*>(lParam));
        return TRUE;
    case WM_COMMAND: {
        if (wParam == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        MatchFields* fields = stateOf<MatchFields>(dialog);
        if (fields == nullptr)
            return FALSE;
        const bool doubleClick = HIWORD(static_cast<std::uintptr_t>(lParam)) == LBN_DBLCLK;
        switch (wParam) {
        case kMatchButton: fields->matchSelected(); return TRUE;
        case kInputFieldList:
        case kOutputFieldList:
            if (!doubleClick)
                return FALSE;
            fields->matchSelected();
            return TRUE;
        case kUnmatchButton: fields->unmatchSelected(); return TRUE;
        case kLinkedList:
            if (!doubleClick)
                return FALSE;
            fields->unmatchSelected();
            return TRUE;
        case kConvertButton:
            if (fields->convertPressed())
                EndDialog(dialog, IDOK);
            return TRUE;
        default: return FALSE;
        }
    }
    default: return FALSE;
    }
}
