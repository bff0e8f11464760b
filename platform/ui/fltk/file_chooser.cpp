#include "platform/ui/fltk/file_chooser.h"

#include "platform/ui/fltk/file_filter.h"

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>

#include <cstring>

namespace {

constexpr const char* kDefaultTitle = "Open";

bool hasWildcard(const char* name)
{
    return std::strpbrk(name, "*?") != nullptr;
}

}  // namespace

std::optional<std::string> runFileChooser(const OPENFILENAME& record, Fl_Window*)
{
    const std::vector<FileFilter> filters = parseFilterPairs(record.lpstrFilter);
    const std::string filterText = filters.empty() ? std::string("*") : fltkFilterText(filters);
    const char* directory = record.lpstrInitialDir != nullptr && *record.lpstrInitialDir != '\0'
                                ? record.lpstrInitialDir
                                : ".";
    const char* title = record.lpstrTitle != nullptr && *record.lpstrTitle != '\0' ? record.lpstrTitle : kDefaultTitle;
    // A name that need not exist may be typed in.
    const int type = (record.Flags & OFN_FILEMUSTEXIST) != 0 ? Fl_File_Chooser::SINGLE : Fl_File_Chooser::CREATE;

    Fl_File_Chooser chooser(directory, filterText.c_str(), type, title);
    chooser.preview(0);
    if (record.nFilterIndex >= 1 && record.nFilterIndex <= filters.size()) {
        chooser.filter_value(static_cast<int>(record.nFilterIndex) - 1);
    }
    if (record.lpstrFile != nullptr && *record.lpstrFile != '\0' && !hasWildcard(record.lpstrFile)) {
        chooser.value(record.lpstrFile);
    }
    chooser.show();
    while (chooser.shown()) {
        Fl::wait();
    }
    if (chooser.value() == nullptr) {
        return std::nullopt;
    }
    return std::string(chooser.value());
}
