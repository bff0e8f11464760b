#include "quillmox/ascii/ascii_options_dialog.h"

#include "common/messages.h"
#include "platform/ui/window_core.h"
#include "quillmox/ascii/ascii_table.h"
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

// What the dialog holds while it is open; one runs at a time.
struct OpenDialog {
    AsciiOptionsRequest request;
    std::unique_ptr<AsciiTable> preview;
    bool previewBuilt = false;
};
OpenDialog current;

// The last-write time in nanoseconds; 0 for a file that is missing or cannot be read.
std::int64_t writeTime(const std::string& name) {
    struct stat status;
    if (::stat(name.c_str(), &status) != 0 || ::access(name.c_str(), R_OK) != 0)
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
    ::utimensat(AT_FDCWD, saved.c_str(), times, 0);
}

std::string structureName() { return sideFileName(current.request.fileName, kStructureFileExtension); }
std::string formatName() { return sideFileName(current.request.fileName, kFormatFileExtension); }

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
};

std::int32_t chosenCodePage(HWND dialog) {
    for (const auto& entry : kCharacterSetButtons)
        if (IsDlgButtonChecked(dialog, entry.button) == BST_CHECKED)
            return entry.codePage;
    return kCodePageWindowsAnsi;
}

// The choices saved in the format file, or a fresh dialog's.
FormatChoices savedChoices() {
    FormatChoices choices;
    readFormatFile(current.request.fileName, choices);
    return choices;
}

void presetDelimited(HWND dialog) {
    const FormatChoices choices = savedChoices();
    CheckRadioButton(dialog, kDelimitedButton, kFixedLengthButton, kDelimitedButton);
    CheckRadioButton(dialog, kCharacterFieldsButton, kAllFieldsButton,
                     choices.characterFieldsOnly != 0 ? kCharacterFieldsButton : kAllFieldsButton);
    if (choices.separator == kComma) {
        checkSeparatorButton(dialog, kCommasButton);
    } else if (choices.separator == kDot) {
        checkSeparatorButton(dialog, kDotsButton);
    } else if (choices.separator == kTab) {
        checkSeparatorButton(dialog, kTabsButton);
    } else {
        checkSeparatorButton(dialog, kOtherSeparatorButton);
        setEditCharacter(dialog, kSeparatorEdit, choices.separator);
    }
    if (choices.delimiter == 0) {
        CheckRadioButton(dialog, kQuotesButton, kOtherDelimiterButton, kNothingButton);
    } else if (choices.delimiter == kQuote) {
        CheckRadioButton(dialog, kQuotesButton, kOtherDelimiterButton, kQuotesButton);
    } else {
        CheckRadioButton(dialog, kQuotesButton, kOtherDelimiterButton, kOtherDelimiterButton);
        setEditCharacter(dialog, kDelimiterEdit, choices.delimiter);
    }
    CheckDlgButton(dialog, kFieldNamesLineBox, choices.firstLineNames != 0 ? BST_CHECKED : BST_UNCHECKED);
    for (const auto& entry : kCharacterSetButtons)
        CheckDlgButton(dialog, entry.button, entry.codePage == choices.codePage ? BST_CHECKED : BST_UNCHECKED);
}

void showRecord(HWND dialog) {
    const std::string& line = current.preview->lineText();
    SetDlgItemText(dialog, kRecordTextEdit, line.substr(0, kPreviewLineLimit).c_str());
    SetDlgItemText(dialog, kRecordNumberText, std::to_string(current.preview->recordNumber() + 1).c_str());
}

void firstRecord(HWND dialog) {
    if (current.preview && current.preview->firstRecord())
        showRecord(dialog);
}

void nextRecord(HWND dialog) {
    if (current.preview && current.preview->nextRecord()) {
        showRecord(dialog);
    } else {
        MessageBeep(0);
    }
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

// The preview browses the file as one fixed-length table. A file that does not exist yet (a new
// output) is not created for it: the browser stays empty.
void buildPreview(HWND dialog) {
    const char* fileName = current.request.fileName;
    struct stat status;
    if (::stat(fileName, &status) == 0) {
        const AsciiOptions fixed{kLayoutFixedLength, 0, kComma, kQuote, 0, chosenCodePage(dialog)};
        current.preview = std::make_unique<AsciiTable>(fileName, fixed, AsciiTable::Access::readOnly);
        firstRecord(dialog);
    }
    current.previewBuilt = true;

    std::vector<StructureLine> lines;
    if (readStructureFile(fileName, lines) == SideFileStatus::read) {
        for (const StructureLine& line : lines) {
            appendBoxLine(dialog, kFieldNamesEdit, line.name);
            appendBoxLine(dialog, kFieldLengthsEdit, line.lengthWord);
            appendBoxLine(dialog, kFieldTypesEdit, line.typeWord);
        }
        return;
    }
    // The one field takes the first line, in the characters of the chosen character set.
    std::size_t firstLineLength = 0;
    FieldDescriptor field{};
    if (current.preview && current.preview->firstField() && current.preview->getFieldDescriptor(field))
        firstLineLength = field.length;
    appendBoxLine(dialog, kFieldNamesEdit, kSingleFieldName);
    appendBoxLine(dialog, kFieldLengthsEdit, std::to_string(firstLineLength));
}

void chooseDelimited(HWND dialog) {
    showGroup(dialog, kFirstFixedControl, kLastFixedControl, false);
    showGroup(dialog, kFirstDelimitedControl, kLastDelimitedControl, true);
}

void chooseFixedLength(HWND dialog) {
    showGroup(dialog, kFirstDelimitedControl, kLastDelimitedControl, false);
    showGroup(dialog, kFirstFixedControl, kLastFixedControl, true);
    if (!current.previewBuilt)
        buildPreview(dialog);
}

void openDialog(HWND dialog, const AsciiOptionsRequest& request) {
    current.request = request;
    current.preview.reset();
    current.previewBuilt = false;
    SetWindowText(dialog, (std::string(kAsciiOptionsCaptionPrefix) + request.fileName).c_str());
    presetDelimited(dialog);
    SendDlgItemMessage(dialog, kSeparatorEdit, EM_LIMITTEXT, kOneCharacter, 0);
    SendDlgItemMessage(dialog, kDelimiterEdit, EM_LIMITTEXT, kOneCharacter, 0);
    showGroup(dialog, kFirstFixedControl, kLastFixedControl, false);
    if (writeTime(structureName()) > writeTime(formatName())) {
        CheckRadioButton(dialog, kDelimitedButton, kFixedLengthButton, kFixedLengthButton);
        chooseFixedLength(dialog);
    }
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

// The first line whose type word is none of the known ones, from 1; 0 when all are known.
int unknownTypeLine(const std::vector<StructureLine>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (fixedFieldType(lines[i].typeWord) == FixedFieldType::unknown)
            return static_cast<int>(i + 1);
    return 0;
}

// The character set of a fixed-length file goes into its format file, which keeps the delimited
// choices saved before; a file that never had one gets none for the default.
bool saveFixedCharacterSet(std::int32_t codePage) {
    FormatChoices choices;
    const bool saved = readFormatFile(current.request.fileName, choices) == SideFileStatus::read;
    if (!saved && codePage == kCodePageWindowsAnsi)
        return true;
    choices.codePage = codePage;
    return writeFormatFile(current.request.fileName, choices);
}

// OK with Fixed Length: the structure file from the boxes. The side's options change only once it
// is saved; false keeps the dialog open.
bool saveFixedLength(HWND dialog) {
    // An empty name box holds no field, although it counts as one line.
    const int count = GetWindowTextLength(GetDlgItem(dialog, kFieldNamesEdit)) == 0
                          ? 0
                          : static_cast<int>(SendDlgItemMessage(dialog, kFieldNamesEdit, EM_GETLINECOUNT, 0, 0));
    if (count == 0) {
        MessageBeep(0);
        warningMessage(dialog, kTextNoFieldsSpecified);
        return false;
    }
    std::vector<StructureLine> lines;
    lines.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        lines.push_back({boxLine(dialog, kFieldNamesEdit, i), boxLine(dialog, kFieldLengthsEdit, i),
                         boxLine(dialog, kFieldTypesEdit, i)});
    }
    if (const int line = unknownTypeLine(lines)) {
        char text[kCaptionedFormatSize + kFieldBoxLineLimit];
        std::snprintf(text, sizeof text, kTextUnknownTypeFormat, line,
                      lines[static_cast<std::size_t>(line - 1)].typeWord.c_str());
        return refuse(dialog, text);
    }
    const std::int32_t codePage = chosenCodePage(dialog);
    if (!writeStructureFile(current.request.fileName, lines))
        return false;
    saveFixedCharacterSet(codePage);
    markNewer(structureName(), formatName());
    *current.request.options = AsciiOptions{kLayoutFixedLength, 0, kComma, kQuote, 0, codePage};
    return true;
}

// OK with Delimitted: the options from the buttons, then the format file (its failure is reported
// and the dialog still ends with OK). False, after the refusal, when the separator is missing or is
// the delimiter.
bool saveDelimited(HWND dialog) {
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
    if (options.separator == 0)
        return refuse(dialog, kTextNoOtherSeparator);
    if (options.separator == options.delimiter)
        return refuse(dialog, kTextSeparatorIsDelimiter);
    options.firstLineNames = IsDlgButtonChecked(dialog, kFieldNamesLineBox) == BST_CHECKED ? 1 : 0;
    options.codePage = chosenCodePage(dialog);
    *current.request.options = options;
    const FormatChoices choices{options.characterFieldsOnly, options.separator, options.delimiter,
                                options.firstLineNames, options.codePage};
    if (writeFormatFile(current.request.fileName, choices))
        markNewer(formatName(), structureName());
    return true;
}

void okPressed(HWND dialog) {
    const bool saved =
        IsDlgButtonChecked(dialog, kFixedLengthButton) == BST_CHECKED ? saveFixedLength(dialog) : saveDelimited(dialog);
    if (saved)
        EndDialog(dialog, IDOK);
}

}  // namespace

BOOL AsciiOptionsDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG: openDialog(dialog, *reinterpret_cast<const AsciiOptionsRequest*>(lParam)); return TRUE;
    case WM_COMMAND:
        switch (wParam) {
        case kDelimitedButton: chooseDelimited(dialog); return TRUE;
        case kFixedLengthButton: chooseFixedLength(dialog); return TRUE;
        case kFirstRecordButton: firstRecord(dialog); return TRUE;
        case kNextRecordButton: nextRecord(dialog); return TRUE;
        case IDOK: okPressed(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        default: return FALSE;
        }
    case WM_DESTROY:
        current.preview.reset();
        current.previewBuilt = false;
        return FALSE;
    default: return FALSE;
    }
}
