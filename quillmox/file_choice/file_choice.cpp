#include "quillmox/file_choice/file_choice.h"

#include "common/messages.h"
#include "platform/file/file_system.h"
#include "platform/file/open_file.h"
#include "platform/ui/window_core.h"
#include "quillmox/ascii/ascii_options_dialog.h"
#include "quillmox/driver/driver_registry.h"
#include "resources/quillmox/quillmox_string_ids.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstring>
#include <vector>

namespace {

// The types the Open dialogs list after the registered drivers' types: text files, and every file.
constexpr const char* kTextFilesFilter[] = {"Text Files (*.TXT;*.CSV)", "*.TXT;*.CSV", "All Files (*.*)", "*.*"};

// The registered drivers' filter, its separators turned into the zero bytes the Open dialog expects,
// then the text files' and every file's types, so that a text file can be chosen from the list.
std::vector<char> driverFilter() {
    std::vector<char> filter(kFilterBufferSize + 2, '\0');
    DriverRegistry().buildFilter(filter.data());
    for (int i = 0; i < kFilterBufferSize; ++i) {
        if (filter[static_cast<std::size_t>(i)] == kFilterSeparator)
            filter[static_cast<std::size_t>(i)] = '\0';
    }
    // The pairs end at the first empty text.
    std::size_t end = 0;
    while (filter[end] != '\0')
        end += std::strlen(&filter[end]) + 1;
    filter.resize(end);
    for (const char* part : kTextFilesFilter)
        filter.insert(filter.end(), part, part + std::strlen(part) + 1);
    filter.push_back('\0');
    return filter;
}

// The extension of the filter's first file type: what follows the first "." of its first text, up
// to kDefaultExtensionLength characters.
std::string defaultExtension(const char* filter) {
    const char* dot = std::strchr(filter, '.');
    if (dot == nullptr)
        return std::string();
    std::string extension;
    for (const char* c = dot + 1; *c != '\0' && *c != ')' && extension.size() < kDefaultExtensionLength; ++c) {
        extension += *c;
    }
    return extension;
}

std::vector<char> shownText(HWND dialog, int textId) {
    std::vector<char> text(kPathBufferSize, '\0');
    GetDlgItemText(dialog, textId, text.data(), kPathBufferSize);
    return text;
}

// A name that does not fit the name buffers is refused, never cut.
bool nameFits(HWND dialog, const char* name) {
    if (std::strlen(name) < static_cast<std::size_t>(kPathBufferSize))
        return true;
    warningText(dialog, withArgument(kNameTooLongText, name).c_str());
    return false;
}

bool showAcceptedName(HWND dialog, const char* name, int textId, int nextStepButton) {
    SetDlgItemText(dialog, textId, name);
    SetFocus(GetDlgItem(dialog, nextStepButton));
    return true;
}

// The steps both sides share; the input side also refuses an empty text file, the output side a text
// file the user may not write.
bool acceptName(HWND dialog, const char* name, int ownTextId, int otherTextId, bool input) {
    SideLayouts* layouts = sideLayouts(dialog);
    if (layouts == nullptr || !nameFits(dialog, name) || !namesDiffer(dialog, name, otherTextId))
        return false;
    // The files a run will make of a new output are missing before its layout is saved.
    std::optional<NewOutputFiles> missing;
    if (!input && *name != '\0')
        missing.emplace(name);
    // An empty name (a command line with one word) chooses no file: there is no layout to describe.
    std::string library;
    if (*name != '\0' && !driverForFile(dialog, name, library)) {
        if (!input && !textOutputWritable(dialog, name))
            return false;
        if (input && fileLength(name) == 0) {
            warningMessage(dialog, kTextAsciiInputEmpty);
            return false;
        }
        const std::unique_ptr<OutputPreview> preview =
            !input && layouts->outputPreview != nullptr ? layouts->outputPreview(dialog) : nullptr;
        if (!editAsciiOptions(dialog, name, input ? layouts->input : layouts->output, preview.get()))
            return false;
    }
    if (missing)
        layouts->chooseOutput(std::move(*missing));
    return showAcceptedName(dialog, name, ownTextId, input ? kOutputFileButton : kMatchFieldsButton);
}

bool chooseFile(HWND dialog, int ownTextId, UINT titleId, DWORD flags, bool (*accept)(HWND, const char*)) {
    const std::vector<char> filter = driverFilter();
    std::vector<char> name = shownText(dialog, ownTextId);
    if (!pickFile(dialog, filter.data(), name.data(), titleId, flags, false))
        return false;
    return accept(dialog, name.data());
}

}  // namespace

SideLayouts::~SideLayouts() {
    if (newOutput && !outputKept)
        newOutput->remove();
}

void SideLayouts::chooseOutput(NewOutputFiles missing) {
    if (newOutput && newOutput->outputName() == missing.outputName())
        return;
    if (newOutput && !outputKept)
        newOutput->remove();
    newOutput = std::move(missing);
    outputKept = false;
}

SideLayouts* sideLayouts(HWND mainDialog) {
    if (SideLayouts* kept = stateOf<SideLayouts>(mainDialog))
        return kept;
    return makeProcedureState<SideLayouts>(mainDialog);
}

bool chooseInputFile(HWND dialog) {
    return chooseFile(dialog, kInputNameText, kTextSelectInputFile, kInputFileFlags, acceptInputFile);
}

bool chooseOutputFile(HWND dialog) {
    return chooseFile(dialog, kOutputNameText, kTextSelectOutputFile, kOutputFileFlags, acceptOutputFile);
}

bool acceptInputFile(HWND dialog, const char* name) {
    return acceptName(dialog, name, kInputNameText, kOutputNameText, true);
}

bool acceptOutputFile(HWND dialog, const char* name) {
    return acceptName(dialog, name, kOutputNameText, kInputNameText, false);
}

bool pickFile(HWND owner, const char* filter, char* name, UINT titleId, DWORD flags, bool quiet) {
    char title[kTitleBufferSize] = {};
    LoadString(programInstance, titleId, title, sizeof title);
    const std::string extension = defaultExtension(filter);
    OPENFILENAME record;
    record.lStructSize = sizeof record;
    record.hwndOwner = owner;
    record.lpstrFilter = filter;
    record.nFilterIndex = 1;
    record.lpstrFile = name;
    record.nMaxFile = kPathBufferSize;
    record.lpstrTitle = title;
    record.lpstrDefExt = extension.c_str();
    record.Flags = flags | kPickFileFlags;
    if (GetOpenFileName(&record))
        return true;
    const DWORD error = CommDlgExtendedError();
    if (error != 0 && !quiet)
        warningNumber(owner, kTextCommonDialogError, static_cast<std::int32_t>(error));
    return false;
}

bool namesOfOneFile(const char* name, const char* otherName) {
    if (strcasecmp(name, otherName) == 0)
        return true;
    struct stat first {
    }, second{};
    return *name != '\0' && *otherName != '\0' && statusOf(name, first) && statusOf(otherName, second) &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool namesDiffer(HWND dialog, const char* name, int otherSideId) {
    if (namesOfOneFile(name, shownText(dialog, otherSideId).data())) {
        warningMessage(dialog, kTextNamesMustDiffer);
        return false;
    }
    return true;
}

bool textOutputWritable(HWND dialog, const char* name) {
    struct stat status {};
    OFSTRUCT record;
    if (!statusOf(name, status) || OpenFile(name, &record, OF_EXIST | OF_READWRITE) != HFILE_ERROR)
        return true;
    char reason[kResourceTextSize] = {};
    LoadString(programInstance, record.nErrCode, reason, sizeof reason);
    warningText(dialog, (withArgument(kTextCannotWriteFile, name) + " - " + reason).c_str());
    return false;
}

bool driverForFile(HWND dialog, const char* fileName, std::string& libraryFile) {
    std::string upper(fileName);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    std::string typeName;
    return DriverRegistry().findDriverForFile(upper.c_str(), typeName, libraryFile);
}

bool editAsciiOptions(HWND owner, const char* fileName, AsciiOptions& options, OutputPreview* outputPreview) {
    AsciiOptionsRequest request{fileName, &options, outputPreview};
    return DialogBoxParam(programInstance, kAsciiOptionsTemplate, owner, AsciiOptionsDialog,
                          reinterpret_cast<LPARAM>(&request)) == IDOK;
}
