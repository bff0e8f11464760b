/*
 * Splits paths at the last slash and the last dot, by text alone. nameStart finds the slash
 * boundary that the folder, name and extension functions share.
 */
#include "platform/path/path_name.h"

namespace {

// Where the extension's dot stands in path, or npos.
std::size_t extensionStart(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    // In "/a.d/file" the last dot is at 2 but the name starts at 5, so there is no extension.
    return dot == std::string_view::npos || dot < nameStart(path) ? std::string_view::npos : dot;
}

}  // namespace

std::size_t nameStart(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

std::string folderOf(std::string_view path) {
    const std::size_t start = nameStart(path);
    // "a/x" starts its name at 2 and gives "a"; "/x" starts at 1 and keeps its slash, since
    // dropping it would turn the root into a bare name's empty folder.
    return std::string(path.substr(0, start <= 1 ? start : start - 1));
}

std::string folderOrCurrent(std::string folder) {
    if (folder.empty())
        return ".";
    return folder;
}

std::string nameOf(std::string_view path) { return std::string(path.substr(nameStart(path))); }

std::string joinPath(std::string_view folder, std::string_view name) {
    std::string joined(folder);
    if (!joined.empty() && joined.back() != '/')
        joined += '/';
    return joined.append(name);
}

std::string extensionOf(std::string_view path) {
    const std::size_t dot = extensionStart(path);
    return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot));
}

// Without an extension the length is npos, which keeps the whole path.
std::string withoutExtension(std::string_view path) { return std::string(path.substr(0, extensionStart(path))); }
