#include "platform/ui/fltk/file_chooser.h"

#include "platform/file/file_system.h"
#include "platform/file/name_match.h"
#include "platform/text/ascii_text.h"
#include "platform/ui/dialog_rules.h"
#include "platform/ui/fltk/display.h"
#include "platform/ui/fltk/drawn_controls.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/filename.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kDefaultTitle = "Open";
constexpr const char* kMountTable = "/proc/self/mounts";
constexpr const char* kMediaFolders[] = {"/media/", "/mnt/", "/run/media/"};
constexpr int kFolderIndent = 2;  // blanks per level of the Directories list
constexpr const char* kEllipsis = "...";

// The dialog's controls in dialog units: x, y, width, height.
struct Place {
    int x, y, w, h;
};
constexpr int kDialogWidth = 268;
constexpr int kDialogHeight = 134;
constexpr Place kNameLabel{6, 6, 90, 9};
constexpr Place kNameBox{6, 16, 90, 12};
constexpr Place kFileList{6, 32, 90, 68};
constexpr Place kFolderLabel{110, 6, 92, 9};
constexpr Place kFolderText{110, 18, 92, 9};
constexpr Place kFolderList{110, 32, 92, 68};
constexpr Place kTypeLabel{6, 104, 90, 9};
constexpr Place kTypeChoice{6, 114, 90, 13};
constexpr Place kDriveLabel{110, 104, 92, 9};
constexpr Place kDriveChoice{110, 114, 92, 13};
constexpr Place kOkButton{212, 6, 50, 14};
constexpr Place kCancelButton{212, 24, 50, 14};

bool hasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

bool lessIgnoringCase(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; }

// A mount table's field, its blanks and tabs written as octal escapes ("\040").
std::string unescapedField(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::strtol(digits.c_str(), nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

std::string readMountTable() {
    std::string text;
    return readWholeFile(kMountTable, text) ? text : std::string();
}

// The path made absolute from the current folder, written without "." and "..".
std::string absoluteFolder(const fs::path& path) {
    return (path.is_relative() ? fs::path(currentFolder()) / path : path).lexically_normal().string();
}

// The folder the dialog showed last, where the next one starts when nothing says otherwise.
std::string& lastFolder() {
    static std::string folder;
    return folder;
}

std::string startFolder(const OPENFILENAME& record, const std::string& refused) {
    if (record.lpstrInitialDir != nullptr && isFolder(record.lpstrInitialDir)) {
        return absoluteFolder(record.lpstrInitialDir);
    }
    for (const std::string& named : {refused, std::string(record.lpstrFile != nullptr ? record.lpstrFile : "")}) {
        const fs::path parent = fs::path(named).parent_path();
        if (named.find('/') != std::string::npos && isFolder(parent.string())) {
            return absoluteFolder(parent);
        }
    }
    if (!lastFolder().empty() && isFolder(lastFolder())) {
        return lastFolder();
    }
    const std::string current = currentFolder();
    return current.empty() ? std::string("/") : current;
}

class OpenDialog : public Fl_Double_Window {
public:
    OpenDialog(const OPENFILENAME& record, const std::string& refused);

    std::optional<std::string> chosen;

    int handle(int event) override;

private:
    // A widget of kind W at a place in dialog units, with the dialog font; args follow its position
    // and size.
    template <class W, class... Args>
    W* place(const Place& at, Args... args) {
        auto* widget = new W(unitsToPixelsX(at.x, baseX_), unitsToPixelsY(at.y, baseY_), unitsToPixelsX(at.w, baseX_),
                             unitsToPixelsY(at.h, baseY_), args...);
        widget->labelfont(kDialogFont);
        widget->labelsize(dialogFontSize());
        return widget;
    }
    // A label with a mnemonic, or a text shown shortened in its middle when it is too long (a folder).
    Fl_Box* label(const Place& at, const char* text, bool mnemonic = true);
    PushButton* button(const Place& at, const char* text, bool isDefault, Fl_Callback* pressed);
    void fillChoice(Fl_Choice* choice, std::vector<std::string>& texts, const std::vector<std::string>& items);
    void showFolder(const std::string& folder);
    void showFiles();
    void accept();
    void focusName();

    static void fileClicked(Fl_Widget*, void* self);
    static void folderClicked(Fl_Widget*, void* self);
    static void typeChosen(Fl_Widget*, void* self);
    static void driveChosen(Fl_Widget*, void* self);
    static void okPressed(Fl_Widget*, void* self);
    static void cancelPressed(Fl_Widget*, void* self);

    double baseX_;
    double baseY_;
    std::vector<FileFilter> filters_;
    std::string pattern_;  // what the file list shows: the type's pattern, or one typed
    std::string folder_;
    std::vector<std::string> folderPaths_;  // the path of each entry of the Directories list
    std::vector<std::string> drives_;
    std::vector<std::string> typeTexts_;  // the menus' texts, which FLTK does not copy
    std::vector<std::string> driveTexts_;
    std::vector<Fl_Menu_Item> typeMenu_;
    std::vector<Fl_Menu_Item> driveMenu_;
    Fl_Input* name_;
    Fl_Hold_Browser* files_;
    Fl_Box* folderText_;
    Fl_Hold_Browser* folders_;
    Fl_Choice* types_;
    Fl_Choice* drivesChoice_;
};

OpenDialog::OpenDialog(const OPENFILENAME& record, const std::string& refused)
    : Fl_Double_Window(1, 1), filters_(parseFilterPairs(record.lpstrFilter)) {
    const DisplaySizes sizes = measureDisplay();
    baseX_ = sizes.charWidth;
    baseY_ = sizes.charHeight;
    size(unitsToPixelsX(kDialogWidth, baseX_), unitsToPixelsY(kDialogHeight, baseY_));
    copy_label(record.lpstrTitle != nullptr && *record.lpstrTitle != '\0' ? record.lpstrTitle : kDefaultTitle);
    callback(cancelPressed, this);

    label(kNameLabel, "File &Name:");
    name_ = place<Fl_Input>(kNameBox);
    name_->textfont(kDialogFont);
    name_->textsize(dialogFontSize());
    name_->when(FL_WHEN_NEVER);
    files_ = place<Fl_Hold_Browser>(kFileList);
    files_->format_char(0);
    files_->textfont(kDialogFont);
    files_->textsize(dialogFontSize());
    files_->callback(fileClicked, this);
    label(kFolderLabel, "&Directories:");
    folderText_ = label(kFolderText, "", false);
    folderText_->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    folders_ = place<Fl_Hold_Browser>(kFolderList);
    folders_->format_char(0);
    folders_->textfont(kDialogFont);
    folders_->textsize(dialogFontSize());
    folders_->callback(folderClicked, this);
    label(kTypeLabel, "List Files of &Type:");
    types_ = place<Fl_Choice>(kTypeChoice);
    types_->textfont(kDialogFont);
    types_->textsize(dialogFontSize());
    types_->callback(typeChosen, this);
    label(kDriveLabel, "Dri&ves:");
    drivesChoice_ = place<Fl_Choice>(kDriveChoice);
    drivesChoice_->textfont(kDialogFont);
    drivesChoice_->textsize(dialogFontSize());
    drivesChoice_->callback(driveChosen, this);
    button(kOkButton, "OK", true, okPressed);
    button(kCancelButton, "Cancel", false, cancelPressed);
    end();

    std::vector<std::string> typeNames;
    for (const FileFilter& filter : filters_) {
        typeNames.push_back(filter.name);
    }
    fillChoice(types_, typeTexts_, typeNames);
    const int typeIndex = record.nFilterIndex >= 1 && record.nFilterIndex <= filters_.size()
                              ? static_cast<int>(record.nFilterIndex) - 1
                              : 0;
    types_->value(typeIndex);
    pattern_ = filters_.empty() ? std::string("*.*") : filters_[static_cast<std::size_t>(typeIndex)].pattern;

    const char* home = std::getenv("HOME");
    drives_ = driveFolders(home, readMountTable());
    fillChoice(drivesChoice_, driveTexts_, drives_);

    std::string typed = fs::path(refused).filename().string();
    if (typed.empty() && record.lpstrFile != nullptr && !hasWildcard(record.lpstrFile)) {
        typed = fs::path(record.lpstrFile).filename().string();
    }
    name_->value((typed.empty() ? pattern_ : typed).c_str());
    showFolder(startFolder(record, refused));
    focusName();
}

PushButton* OpenDialog::button(const Place& at, const char* text, bool isDefault, Fl_Callback* pressed) {
    auto* push = place<PushButton>(at, isDefault);
    push->label(text);
    push->callback(pressed, this);
    return push;
}

Fl_Box* OpenDialog::label(const Place& at, const char* text, bool mnemonic) {
    auto* box = place<StaticText>(at, mnemonic, !mnemonic);
    box->copy_label(text);
    box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    return box;
}

void OpenDialog::fillChoice(Fl_Choice* choice, std::vector<std::string>& texts, const std::vector<std::string>& items) {
    texts.clear();
    for (const std::string& item : items) {
        // A menu text shows "&" as a mnemonic mark and "@" as a symbol: doubled, they show as they stand.
        std::string text;
        for (char c : fltkLabel(item)) {
            text += c;
            if (c == '&') {
                text += c;
            }
        }
        texts.push_back(text);
    }
    std::vector<Fl_Menu_Item>& menu = choice == types_ ? typeMenu_ : driveMenu_;
    menu.clear();
    for (const std::string& text : texts) {
        menu.push_back(Fl_Menu_Item{text.c_str(), 0, nullptr, nullptr, 0, FL_NORMAL_LABEL, kDialogFont,
                                    dialogFontSize(), FL_FOREGROUND_COLOR});
    }
    menu.push_back(Fl_Menu_Item{nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0});
    choice->menu(menu.data());
}

void OpenDialog::showFolder(const std::string& folder) {
    folder_ = fs::path(folder).lexically_normal().string();
    if (folder_.size() > 1 && folder_.back() == '/') {
        folder_.pop_back();
    }
    lastFolder() = folder_;
    // A folder too long for its line shows its end, as that is where it differs.
    std::string shown = folder_;
    fl_font(kDialogFont, dialogFontSize());
    while (shown.size() > 1 && fl_width(shown.c_str()) > folderText_->w()) {
        shown = kEllipsis + shown.substr(std::min(shown.size(), std::strlen(kEllipsis) + 1));
    }
    folderText_->copy_label(fltkLabel(shown).c_str());

    folders_->clear();
    folderPaths_.clear();
    // The folder's ancestors from the root down, then its subfolders one level further in.
    std::vector<std::string> chain;
    for (fs::path p = folder_;; p = p.parent_path()) {
        chain.push_back(p.string());
        if (p == p.parent_path() || p.empty()) {
            break;
        }
    }
    std::reverse(chain.begin(), chain.end());
    int depth = 0;
    for (const std::string& path : chain) {
        const std::string name = path == "/" ? path : fs::path(path).filename().string();
        folders_->add((std::string(static_cast<std::size_t>(depth * kFolderIndent), ' ') + name).c_str());
        folderPaths_.push_back(path);
        ++depth;
    }
    folders_->select(static_cast<int>(chain.size()));
    std::vector<std::string> subfolders;
    for (const std::string& name : namesInFolder(folder_)) {
        if (!name.empty() && name[0] != '.' && isFolder((fs::path(folder_) / name).string())) {
            subfolders.push_back(name);
        }
    }
    std::sort(subfolders.begin(), subfolders.end(), lessIgnoringCase);
    for (const std::string& name : subfolders) {
        folders_->add((std::string(static_cast<std::size_t>(depth * kFolderIndent), ' ') + name).c_str());
        folderPaths_.push_back((fs::path(folder_) / name).string());
    }

    // The drive is the one whose folder holds this one most closely.
    std::size_t best = 0;
    for (std::size_t index = 0; index < drives_.size(); ++index) {
        const std::string& drive = drives_[index];
        const bool holds = drive == "/" || folder_ == drive || folder_.rfind(drive + "/", 0) == 0;
        if (holds && drive.size() >= drives_[best].size()) {
            best = index;
        }
    }
    if (!drives_.empty()) {
        drivesChoice_->value(static_cast<int>(best));
    }
    showFiles();
}

void OpenDialog::showFiles() {
    files_->clear();
    const std::string match = fltkPattern(pattern_);
    std::vector<std::string> names;
    for (const std::string& name : namesInFolder(folder_)) {
        if (!name.empty() && name[0] != '.' && isRegularFile((fs::path(folder_) / name).string()) &&
            fl_filename_match(name.c_str(), match.c_str()) != 0) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end(), lessIgnoringCase);
    for (const std::string& name : names) {
        files_->add(name.c_str());
    }
}

void OpenDialog::focusName() {
    name_->take_focus();
    name_->position(name_->size(), 0);  // the whole text selected, as a box given the focus shows it
}

void OpenDialog::accept() {
    const NameAction action = nameAction(name_->value(), folder_, std::getenv("HOME"));
    switch (action.kind) {
    case NameAction::Nothing: break;
    case NameAction::Filter:
        pattern_ = action.value;
        showFiles();
        focusName();
        break;
    case NameAction::OpenFolder:
        showFolder(action.value);
        name_->value(pattern_.c_str());
        focusName();
        break;
    case NameAction::Choose:
        chosen = action.value;
        hide();
        break;
    }
}

int OpenDialog::handle(int event) {
    if (event == FL_SHORTCUT || event == FL_KEYBOARD) {
        const int key = Fl::event_key();
        if (key == FL_Enter || key == FL_KP_Enter) {
            if (Fl::focus() == folders_ && folders_->value() > 0) {
                folderClicked(folders_, this);
            } else {
                accept();
            }
            return 1;
        }
        if (key == FL_Escape) {
            hide();
            return 1;
        }
        // The labels' mnemonics move the focus to the control each one names.
        if (Fl::event_state(FL_ALT) != 0) {
            if (key == 'n') {
                focusName();
                return 1;
            }
            Fl_Widget* target = nullptr;
            if (key == 'd') {
                target = folders_;
            } else if (key == 't') {
                target = types_;
            } else if (key == 'v') {
                target = drivesChoice_;
            }
            if (target != nullptr) {
                target->take_focus();
                return 1;
            }
        }
    }
    return Fl_Double_Window::handle(event);
}

void OpenDialog::fileClicked(Fl_Widget*, void* self) {
    auto* dialog = static_cast<OpenDialog*>(self);
    const int line = dialog->files_->value();
    if (line <= 0) {
        return;
    }
    dialog->name_->value(dialog->files_->text(line));
    if (Fl::event_clicks() > 0 && Fl::event() == FL_RELEASE) {
        Fl::event_clicks(0);
        dialog->accept();
    }
}

void OpenDialog::folderClicked(Fl_Widget*, void* self) {
    auto* dialog = static_cast<OpenDialog*>(self);
    const int line = dialog->folders_->value();
    const bool open = Fl::event() == FL_KEYBOARD || (Fl::event_clicks() > 0 && Fl::event() == FL_RELEASE);
    if (line <= 0 || !open) {
        return;
    }
    Fl::event_clicks(0);
    // Opening a folder from inside the list's own callback would delete the entry being handled.
    const std::string path = dialog->folderPaths_[static_cast<std::size_t>(line - 1)];
    Fl::add_timeout(
        0.0,
        [](void* data) {
            auto* pending = static_cast<std::pair<OpenDialog*, std::string>*>(data);
            pending->first->showFolder(pending->second);
            delete pending;
        },
        new std::pair<OpenDialog*, std::string>(dialog, path));
}

void OpenDialog::typeChosen(Fl_Widget*, void* self) {
    auto* dialog = static_cast<OpenDialog*>(self);
    const int index = dialog->types_->value();
    if (index < 0 || index >= static_cast<int>(dialog->filters_.size())) {
        return;
    }
    const bool showingPattern = hasWildcard(dialog->name_->value()) || *dialog->name_->value() == '\0';
    dialog->pattern_ = dialog->filters_[static_cast<std::size_t>(index)].pattern;
    if (showingPattern) {
        dialog->name_->value(dialog->pattern_.c_str());
    }
    dialog->showFiles();
}

void OpenDialog::driveChosen(Fl_Widget*, void* self) {
    auto* dialog = static_cast<OpenDialog*>(self);
    const int index = dialog->drivesChoice_->value();
    if (index >= 0 && index < static_cast<int>(dialog->drives_.size())) {
        dialog->showFolder(dialog->drives_[static_cast<std::size_t>(index)]);
    }
}

void OpenDialog::okPressed(Fl_Widget*, void* self) { static_cast<OpenDialog*>(self)->accept(); }

void OpenDialog::cancelPressed(Fl_Widget*, void* self) { static_cast<OpenDialog*>(self)->hide(); }

}  // namespace

NameAction nameAction(const std::string& typed, const std::string& folder, const char* home) {
    std::string name(trimBlanks(typed, kSpaces));
    if (name.empty()) {
        return {};
    }
    if (home != nullptr && *home == '/' && (name == "~" || name.rfind("~/", 0) == 0)) {
        name = std::string(home) + name.substr(1);
    }
    std::string path = (name[0] == '/' ? fs::path(name) : fs::path(folder) / name).lexically_normal().string();
    if (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    if (hasWildcard(name)) {
        return NameAction{NameAction::Filter, fs::path(path).filename().string()};
    }
    if (isFolder(path)) {
        return NameAction{NameAction::OpenFolder, path};
    }
    return NameAction{NameAction::Choose, path};
}

std::vector<std::string> driveFolders(const char* home, const std::string& mountTable) {
    std::vector<std::string> drives{"/"};
    if (home != nullptr && *home == '/' && isFolder(home)) {
        drives.push_back(fs::path(home).lexically_normal().string());
    }
    std::istringstream lines(mountTable);
    std::string line;
    std::vector<std::string> media;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device;
        std::string mountPoint;
        fields >> device >> mountPoint;
        mountPoint = unescapedField(mountPoint);
        for (const char* prefix : kMediaFolders) {
            if (mountPoint.rfind(prefix, 0) == 0 && mountPoint.size() > std::string(prefix).size()) {
                media.push_back(mountPoint);
            }
        }
    }
    std::sort(media.begin(), media.end());
    media.erase(std::unique(media.begin(), media.end()), media.end());
    drives.insert(drives.end(), media.begin(), media.end());
    if (drives.size() > 1 && drives[1] == "/") {
        drives.erase(drives.begin() + 1);
    }
    return drives;
}

std::optional<std::string> runFileChooser(const OPENFILENAME& record, Fl_Window* owner, const std::string& refused) {
    OpenDialog dialog(record, refused);
    dialog.set_modal();
    if (owner != nullptr && owner->shown()) {
        dialog.position(owner->x() + scaledPixels(24), owner->y() + scaledPixels(24));
    }
    dialog.show();
    keepAbove(dialog, owner);
    giveKeyboard(dialog);
    while (dialog.shown()) {
        Fl::wait();
    }
    return dialog.chosen;
}

// ---- filters ----

std::vector<FileFilter> parseFilterPairs(const char* filterList) {
    std::vector<FileFilter> filters;
    if (filterList == nullptr) {
        return filters;
    }
    const char* p = filterList;
    while (*p != '\0') {
        FileFilter filter;
        filter.name = p;
        p += filter.name.size() + 1;
        if (*p == '\0') {
            break;
        }
        filter.pattern = p;
        p += filter.pattern.size() + 1;
        filters.push_back(std::move(filter));
    }
    return filters;
}

namespace {

// One pattern with each letter matched in either case.
std::string caseless(const std::string& pattern) {
    if (pattern == "*.*") {
        return "*";
    }
    std::string out;
    for (char c : pattern) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalpha(u)) {
            out += '[';
            out += static_cast<char>(std::tolower(u));
            out += static_cast<char>(std::toupper(u));
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string fltkPattern(const std::string& pattern) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= pattern.size()) {
        std::size_t end = pattern.find(';', start);
        if (end == std::string::npos) {
            end = pattern.size();
        }
        const std::string part(trimBlanks(std::string_view(pattern).substr(start, end - start), kSpaces));
        if (!part.empty()) {
            parts.push_back(caseless(part));
        }
        start = end + 1;
    }
    if (parts.empty()) {
        return "*";
    }
    if (parts.size() == 1) {
        return parts.front();
    }
    std::string out = "{";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        out += (i == 0 ? "" : ",") + parts[i];
    }
    return out + "}";
}
