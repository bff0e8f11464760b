#include "quillmox/ascii/ascii_options_dialog.h"

#include "common/messages.h"
#include "platform/file/file_system.h"
#include "platform/ui/backend.h"
#include "platform/ui/procedure_state.h"
#include "platform/ui/window_core.h"
#include "quillmox/ascii/ascii_table.h"
#include "quillmox/ascii/character_set_preset.h"
#include "quillmox/ascii/layout_preview.h"
#include "quillmox/ascii/side_files.h"
#include "resources/quillmox/quillmox_string_ids.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr char kComma = ',';
constexpr char kDot = '.';
constexpr char kQuote = '"';
constexpr char kTab = '\t';
constexpr const char* kLineBreak = "\r\n";
constexpr int kOneCharacter = 1;
constexpr std::int64_t kNanosecondsPerSecond = 1000000000;

// The last-write time in nanoseconds; 0 for a file that is missing or cannot be read.
std::int64_t writeTime(const std::string& name) {
    struct stat status {};
    if (!statusOf(name, status) || !mayAccess(name, R_OK))
        return 0;
    return static_cast<std::int64_t>(status.st_mtim.tv_sec) * kNanosecondsPerSecond + status.st_mtim.tv_nsec;
}

// After one side file was saved it must count as the newer of the two, even when the file system's
// clock has not moved since the other was saved.
void markNewer(const std::string& saved, const std::string& other) {
    const std::int64_t otherTime = writeTime(other);
    if (writeTime(saved) > otherTime)
        return;
    const std::int64_t newer = otherTime + 1;
    const struct timespec times[2] = {
        {0, UTIME_OMIT},
        {static_cast<time_t>(newer / kNanosecondsPerSecond), static_cast<long>(newer % kNanosecondsPerSecond)}};
    setFileTimes(saved, times);
}

void showGroup(HWND dialog, int first, int last, bool shown) {
    for (int id = first; id <= last; ++id) {
        HWND control = GetDlgItem(dialog, id);
        if (control == 0)
            continue;
        EnableWindow(control, shown ? TRUE : FALSE);
        ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
    }
}

// The character in a one-character edit; 0 when it is empty.
char editCharacter(HWND dialog, int id) {
    char text[kOneCharacter + 1] = {};
    GetDlgItemText(dialog, id, text, sizeof text);
    return text[0];
}

void setEditCharacter(HWND dialog, int id, char c) {
    const char text[kOneCharacter + 1] = {c, '\0'};
    SetDlgItemText(dialog, id, text);
}

// The separator buttons: the template's three in a row, and Tabs.
void checkSeparatorButton(HWND dialog, int id) {
    CheckRadioButton(dialog, kCommasButton, kOtherSeparatorButton, id);
    CheckDlgButton(dialog, kTabsButton, id == kTabsButton ? BST_CHECKED : BST_UNCHECKED);
}

const struct {
    std::int32_t codePage;
    int button;
} kCharacterSetButtons[] = {
    {kCodePageWindowsAnsi, kWindowsAnsiButton},
    {kCodePageDos, kDosButton},
    {kCodePageUtf8, kUtf8Button},
    {kCodePageUtf16, kUtf16Button},
};

std::int32_t chosenCodePage(HWND dialog) {
    for (const auto& entry : kCharacterSetButtons)
        if (IsDlgButtonChecked(dialog, entry.button) == BST_CHECKED)
            return entry.codePage;
    return kCodePageWindowsAnsi;
}

std::int16_t chosenDecimalComma(HWND dialog) {
    return IsDlgButtonChecked(dialog, kDecimalCommaBox) == BST_CHECKED ? 1 : 0;
}

// Appends a line to a multi-line box.
void appendBoxLine(HWND dialog, int id, const std::string& text) {
    HWND box = GetDlgItem(dialog, id);
    std::string contents(static_cast<std::size_t>(GetWindowTextLength(box)) + 1, '\0');
    contents.resize(static_cast<std::size_t>(GetWindowText(box, contents.data(), static_cast<int>(contents.size()))));
    if (!contents.empty())
        contents += kLineBreak;
    contents += text;
    SetWindowText(box, contents.c_str());
}

// A character typed into an Other box chooses Other; emptying the box changes no choice.
void otherTyped(HWND dialog, int edit) {
    if (editCharacter(dialog, edit) == 0)
        return;
    if (edit == kSeparatorEdit)
        checkSeparatorButton(dialog, kOtherSeparatorButton);
    else
        CheckRadioButton(dialog, kQuotesButton, kOtherDelimiterButton, kOtherDelimiterButton);
}

void chooseDelimited(HWND dialog) {
    showGroup(dialog, kFirstFixedControl, kLastFixedControl, false);
    showGroup(dialog, kFirstDelimitedControl, kLastDelimitedControl, true);
}

// Line `index` of a multi-line box, at most kFieldBoxLineLimit characters; empty when it has none.
std::string boxLine(HWND dialog, int id, int index) {
    std::vector<char> buffer(kFieldBoxLineLimit);
    const WORD size = static_cast<WORD>(buffer.size());
    std::memcpy(buffer.data(), &size, sizeof size);
    const LRESULT length =
        SendDlgItemMessage(dialog, id, EM_GETLINE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
    return std::string(buffer.data(), static_cast<std::size_t>(length > 0 ? length : 0));
}

// Shows a refusal of OK; false, so that the dialog stays open.
bool refuse(HWND dialog, const std::string& text) {
    messageBox(dialog, text.c_str(), MB_ICONEXCLAMATION);
    return false;
}

// The delimited layout as the controls show it; a missing separator is 0.
AsciiOptions delimitedOptionsShown(HWND dialog) {
    AsciiOptions options;
    options.layout =
        IsDlgButtonChecked(dialog, kDelimitedButton) == BST_CHECKED ? kLayoutDelimited : kLayoutFixedLength;
    options.characterFieldsOnly = IsDlgButtonChecked(dialog, kCharacterFieldsButton) == BST_CHECKED ? 1 : 0;
    if (IsDlgButtonChecked(dialog, kCommasButton) == BST_CHECKED) {
        options.separator = kComma;
    } else if (IsDlgButtonChecked(dialog, kDotsButton) == BST_CHECKED) {
        options.separator = kDot;
    } else if (IsDlgButtonChecked(dialog, kTabsButton) == BST_CHECKED) {
        options.separator = kTab;
    } else {
        options.separator = editCharacter(dialog, kSeparatorEdit);
    }
    if (IsDlgButtonChecked(dialog, kQuotesButton) == BST_CHECKED) {
        options.delimiter = kQuote;
    } else if (IsDlgButtonChecked(dialog, kNothingButton) == BST_CHECKED) {
        options.delimiter = 0;
    } else {
        options.delimiter = editCharacter(dialog, kDelimiterEdit);
    }
    options.firstLineNames = IsDlgButtonChecked(dialog, kFieldNamesLineBox) == BST_CHECKED ? 1 : 0;
    options.codePage = chosenCodePage(dialog);
    options.decimalComma = chosenDecimalComma(dialog);
    return options;
}

// The fixed-length fields as the boxes show them, one per line of the name box; none when the name
// box is empty (although an edit box counts one empty line).
std::vector<StructureLine> fixedFieldsShown(HWND dialog) {
    const int count = GetWindowTextLength(GetDlgItem(dialog, kFieldNamesEdit)) == 0
                          ? 0
                          : static_cast<int>(SendDlgItemMessage(dialog, kFieldNamesEdit, EM_GETLINECOUNT, 0, 0));
    std::vector<StructureLine> lines;
    lines.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        lines.push_back({boxLine(dialog, kFieldNamesEdit, i), boxLine(dialog, kFieldLengthsEdit, i),
                         boxLine(dialog, kFieldTypesEdit, i)});
    }
    return lines;
}

// What one ASCII File Format Options dialog holds while it is open: the file and the side's
// options it edits, and the fixed-length browser's table, built at most once.
class LayoutEditor : public ProcedureState {
public:
    LayoutEditor(HWND dialog, const AsciiOptionsRequest& request) : dialog_(dialog), request_(request) {}

    // Presets the controls from the side files, the one saved last choosing the layout.
    void open();
    // Fixed Length: the fixed-length group shows, and the browser's table is built the first time.
    void chooseFixedLength();
    void firstRecord();
    void nextRecord();
    // Saves the layout shown and ends the dialog; a refusal keeps it open.
    void okPressed();
    // The grid under the choices: the first records of the text as they will be read with the
    // choices shown; for a text that holds nothing yet, the input's as they will be written.
    void showRecordsPreview();

private:
    std::string structureName() const;
    std::string formatName() const;
    // The choices saved in the format file, or a fresh dialog's.
    FormatChoices savedChoices() const;
    void presetDelimited();
    void showRecord();
    // The browser shows the file as one fixed-length table. A file that does not exist yet (a new
    // output) is not created for it: the browser stays empty.
    void buildPreview();
    // The character set and the decimal comma of a fixed-length file go into its format file, which
    // keeps the delimited choices saved before; a file that never had one gets none for the defaults.
    bool saveFixedCharacterSet(std::int32_t codePage, std::int16_t decimalComma);
    // OK with Fixed Length: the structure file from the boxes. The side's options change only once
    // it is saved; false keeps the dialog open.
    bool saveFixedLength();
    // OK with Delimitted: the options from the buttons, then the format file (its failure is
    // reported and the dialog still ends with OK). False, after the refusal, when the separator is
    // missing or is the delimiter.
    bool saveDelimited();

    HWND dialog_;
    AsciiOptionsRequest request_;
    std::unique_ptr<AsciiTable> preview_;
    bool previewBuilt_ = false;
    // The records preview's copy of the text's start, made once.
    PreviewFolder scratch_;
    std::string textCopy_;
    bool copied_ = false;
};

std::string LayoutEditor::structureName() const { return sideFileName(request_.fileName, kStructureFileExtension); }

std::string LayoutEditor::formatName() const { return sideFileName(request_.fileName, kFormatFileExtension); }

FormatChoices LayoutEditor::savedChoices() const {
    FormatChoices choices;
    // Without a saved choice the character set is the one the file's bytes, or the locale, tell;
    // a byte order mark tells it whatever was saved.
    const bool saved = readFormatFile(request_.fileName, choices) == SideFileStatus::read;
    if (const std::int32_t marked = characterSetOfMark(request_.fileName))
        choices.codePage = marked;
    else if (!saved)
        choices.codePage = presetCharacterSet(request_.fileName);
    return choices;
}

void LayoutEditor::presetDelimited() {
    const FormatChoices choices = savedChoices();
    CheckRadioButton(dialog_, kDelimitedButton, kFixedLengthButton, kDelimitedButton);
    CheckRadioButton(dialog_, kCharacterFieldsButton, kAllFieldsButton,
                     choices.characterFieldsOnly != 0 ? kCharacterFieldsButton : kAllFieldsButton);
    if (choices.separator == kComma) {
        checkSeparatorButton(dialog_, kCommasButton);
    } else if (choices.separator == kDot) {
        checkSeparatorButton(dialog_, kDotsButton);
    } else if (choices.separator == kTab) {
        checkSeparatorButton(dialog_, kTabsButton);
    } else {
        checkSeparatorButton(dialog_, kOtherSeparatorButton);
        setEditCharacter(dialog_, kSeparatorEdit, choices.separator);
    }
    if (choices.delimiter == 0) {
        CheckRadioButton(dialog_, kQuotesButton, kOtherDelimiterButton, kNothingButton);
    } else if (choices.delimiter == kQuote) {
        CheckRadioButton(dialog_, kQuotesButton, kOtherDelimiterButton, kQuotesButton);
    } else {
        CheckRadioButton(dialog_, kQuotesButton, kOtherDelimiterButton, kOtherDelimiterButton);
        setEditCharacter(dialog_, kDelimiterEdit, choices.delimiter);
    }
    CheckDlgButton(dialog_, kFieldNamesLineBox, choices.firstLineNames != 0 ? BST_CHECKED : BST_UNCHECKED);
    for (const auto& entry : kCharacterSetButtons)
        CheckDlgButton(dialog_, entry.button, entry.codePage == choices.codePage ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog_, kDecimalCommaBox, choices.decimalComma != 0 ? BST_CHECKED : BST_UNCHECKED);
}

void LayoutEditor::showRecord() {
    const std::string& line = preview_->lineText();
    SetDlgItemText(dialog_, kRecordTextEdit, line.substr(0, kPreviewLineLimit).c_str());
    SetDlgItemText(dialog_, kRecordNumberText, std::to_string(preview_->recordNumber() + 1).c_str());
}

void LayoutEditor::firstRecord() {
    if (preview_ && preview_->firstRecord())
        showRecord();
}

void LayoutEditor::nextRecord() {
    if (preview_ && preview_->nextRecord()) {
        showRecord();
    } else {
        MessageBeep(0);
    }
}

void LayoutEditor::buildPreview() {
    const char* fileName = request_.fileName;
    struct stat status {};
    if (statusOf(fileName, status)) {
        const AsciiOptions fixed{kLayoutFixedLength, 0, kComma, kQuote, 0, chosenCodePage(dialog_)};
        preview_ = std::make_unique<AsciiTable>(fileName, fixed, AsciiTable::Access::readOnly);
        firstRecord();
    }
    previewBuilt_ = true;

    std::vector<StructureLine> lines;
    if (readStructureFile(fileName, lines) == SideFileStatus::read) {
        for (const StructureLine& line : lines) {
            appendBoxLine(dialog_, kFieldNamesEdit, line.name);
            appendBoxLine(dialog_, kFieldLengthsEdit, line.lengthWord);
            appendBoxLine(dialog_, kFieldTypesEdit, line.typeWord);
        }
        return;
    }
    // The one field takes the first line, in the characters of the chosen character set.
    std::size_t firstLineLength = 0;
    FieldDescriptor field{};
    if (preview_ && preview_->firstField() && preview_->getFieldDescriptor(&field))
        firstLineLength = field.length;
    appendBoxLine(dialog_, kFieldNamesEdit, kSingleFieldName);
    appendBoxLine(dialog_, kFieldLengthsEdit, std::to_string(firstLineLength));
}

void LayoutEditor::chooseFixedLength() {
    showGroup(dialog_, kFirstDelimitedControl, kLastDelimitedControl, false);
    showGroup(dialog_, kFirstFixedControl, kLastFixedControl, true);
    if (!previewBuilt_)
        buildPreview();
}

void LayoutEditor::open() {
    SetWindowText(dialog_, (std::string(kAsciiOptionsCaptionPrefix) + request_.fileName).c_str());
    presetDelimited();
    SendDlgItemMessage(dialog_, kSeparatorEdit, EM_LIMITTEXT, kOneCharacter, 0);
    SendDlgItemMessage(dialog_, kDelimiterEdit, EM_LIMITTEXT, kOneCharacter, 0);
    showGroup(dialog_, kFirstFixedControl, kLastFixedControl, false);
    if (writeTime(structureName()) > writeTime(formatName())) {
        CheckRadioButton(dialog_, kDelimitedButton, kFixedLengthButton, kFixedLengthButton);
        chooseFixedLength();
    }
    showRecordsPreview();
}

bool LayoutEditor::saveFixedCharacterSet(std::int32_t codePage, std::int16_t decimalComma) {
    FormatChoices choices;
    const bool saved = readFormatFile(request_.fileName, choices) == SideFileStatus::read;
    if (!saved && codePage == kCodePageWindowsAnsi && decimalComma == 0)
        return true;
    choices.codePage = codePage;
    choices.decimalComma = decimalComma;
    return writeFormatFile(request_.fileName, choices);
}

bool LayoutEditor::saveFixedLength() {
    const std::vector<StructureLine> lines = fixedFieldsShown(dialog_);
    if (lines.empty()) {
        MessageBeep(0);
        warningMessage(dialog_, kTextNoFieldsSpecified);
        return false;
    }
    const std::int32_t codePage = chosenCodePage(dialog_);
    const std::int16_t decimalComma = chosenDecimalComma(dialog_);
    if (!writeStructureFile(request_.fileName, lines))
        return false;
    saveFixedCharacterSet(codePage, decimalComma);
    markNewer(structureName(), formatName());
    *request_.options = AsciiOptions{kLayoutFixedLength, 0, kComma, kQuote, 0, codePage, decimalComma};
    return true;
}

bool LayoutEditor::saveDelimited() {
    const AsciiOptions options = delimitedOptionsShown(dialog_);
    if (options.separator == 0)
        return refuse(dialog_, kTextNoOtherSeparator);
    if (options.separator == options.delimiter)
        return refuse(dialog_, kTextSeparatorIsDelimiter);
    *request_.options = options;
    const FormatChoices choices{options.characterFieldsOnly, options.separator, options.delimiter,
                                options.firstLineNames,      options.codePage,  options.decimalComma};
    if (writeFormatFile(request_.fileName, choices))
        markNewer(formatName(), structureName());
    return true;
}

void LayoutEditor::showRecordsPreview() {
    if (!activeBackend().seen())
        return;
    const bool fixed = IsDlgButtonChecked(dialog_, kFixedLengthButton) == BST_CHECKED;
    const AsciiOptions layout =
        fixed ? AsciiOptions{kLayoutFixedLength,         0, kComma, kQuote, 0, chosenCodePage(dialog_),
                             chosenDecimalComma(dialog_)}
              : delimitedOptionsShown(dialog_);
    const std::vector<StructureLine> fields = fixed ? fixedFieldsShown(dialog_) : std::vector<StructureLine>{};
    if (!copied_) {
        copied_ = true;
        textCopy_ = previewCopy(request_.fileName, scratch_);
    }
    GridContent grid;
    // Choices OK would refuse show nothing.
    if (fixed || (layout.separator != 0 && layout.separator != layout.delimiter)) {
        if (!textCopy_.empty()) {
            grid = readPreview(textCopy_, layout, fields, kCodePageWindowsAnsi);
            showInUtf8(grid, kCodePageWindowsAnsi);
        } else if (request_.outputPreview != nullptr) {
            grid = request_.outputPreview->writtenRecords(layout, fields);
        }
    }
    SendDlgItemMessage(dialog_, kRecordsPreview, kGridSetContent, 0, reinterpret_cast<LPARAM>(&grid));
}

void LayoutEditor::okPressed() {
    const bool saved =
        IsDlgButtonChecked(dialog_, kFixedLengthButton) == BST_CHECKED ? saveFixedLength() : saveDelimited();
    if (saved)
        EndDialog(dialog_, IDOK);
}

}  // namespace

int characterSetButton(std::int32_t codePage) {
    for (const auto& entry : kCharacterSetButtons)
        if (entry.codePage == codePage)
            return entry.button;
    return kWindowsAnsiButton;
}

BOOL AsciiOptionsDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        makeProcedureState<LayoutEditor>(dialog, dialog, *reinterpret_cast<const AsciiOptionsRequest*>(lParam))->open();
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    if (wParam == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    LayoutEditor* editor = stateOf<LayoutEditor>(dialog);
    if (editor == nullptr)
        return FALSE;
    const bool changed = HIWORD(static_cast<std::uintptr_t>(lParam)) == EN_CHANGE;
    switch (wParam) {
    case kSeparatorEdit:
    case kDelimiterEdit:
        if (!changed)
            return FALSE;
        otherTyped(dialog, static_cast<int>(wParam));
        break;
    case kFieldNamesEdit:
    case kFieldLengthsEdit:
    case kFieldTypesEdit:
        if (!changed)
            return FALSE;
        break;
    case kDelimitedButton: chooseDelimited(dialog); break;
    case kFixedLengthButton: editor->chooseFixedLength(); break;
    case kFirstRecordButton: editor->firstRecord(); return TRUE;
    case kNextRecordButton: editor->nextRecord(); return TRUE;
    case IDOK: editor->okPressed(); return TRUE;
    default:
        // The other buttons and boxes change only what they show themselves.
        if (HIWORD(static_cast<std::uintptr_t>(lParam)) != BN_CLICKED)
            return FALSE;
        break;
    }
    // Every choice the dialog shows shows in the preview at once.
    editor->showRecordsPreview();
    return TRUE;
}
