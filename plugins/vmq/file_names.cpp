#include "plugins/vmq/file_names.h"

#include "platform/text/ascii_text.h"
#include "plugins/vmq/file_access.h"
#include "plugins/vmq/host.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace vmq {

std::string findIgnoringCase(const std::string& folder, const std::string& name) {
    if (host() == nullptr)
        return "";
    std::string path = joinPath(folder, name);
    std::vector<char> found(path.size() + 1);
    if (host()->findIgnoringCase(hostContext(), path.c_str(), found.data(), static_cast<std::uint32_t>(found.size())) ==
        0)
        return "";
    return nameOf(found.data());
}

namespace {

// Upper case when the sample has capitals and no small letters.
bool looksUpperCase(const std::string& sample) {
    bool upper = false;
    for (const char each : sample) {
        const auto c = static_cast<unsigned char>(each);
        if (std::islower(c))
            return false;
        if (std::isupper(c))
            upper = true;
    }
    return upper;
}

}  // namespace

std::string memoFileNameFor(const std::string& dataFileName, bool foxMemo) {
    return companionFileName(dataFileName, foxMemo ? "fpt" : "dbt");
}

std::string nameOfDescriptor(int file) {
    if (host() == nullptr)
        return {};
    std::string name(kDriverNameBufferSize, '\0');
    if (host()->fileNameOf(hostContext(), file, name.data(), static_cast<std::uint32_t>(name.size())) == 0)
        return {};
    name.resize(std::char_traits<char>::length(name.c_str()));
    return name;
}

namespace {

bool exists(const std::string& path) {
    const int file = openFile(path.c_str(), OpenMode::Read);
    closeFile(file);
    return file >= 0;
}

// Whether another table than dataName's lies beside the companion found: the data file named as the
// companion is, with the data file's extension in either case. (On a file system that folds case, the
// name found leads to the table itself, and so does its own spelling.)
bool belongsToAnotherTable(const std::string& folder, const std::string& found, const std::string& dataName) {
    std::string extension = extensionOf(dataName);
    for (const bool upper : {false, true}) {
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [upper](char c) { return upper ? upperAscii(c) : lowerAscii(c); });
        const std::string other = withoutExtension(found) + extension;
        if (other != dataName && exists(joinPath(folder, other)))
            return true;
    }
    return false;
}

}  // namespace

std::string companionFileName(const std::string& dataFileName, const std::string& given) {
    const std::string folder = folderOf(dataFileName);
    const std::string name = nameOf(dataFileName);
    // The table's own spelling: its name, and the extension in the case of the table's.
    std::string extension = given;
    const std::string sample = extensionOf(name).empty() ? name : extensionOf(name);
    if (looksUpperCase(sample))
        std::transform(extension.begin(), extension.end(), extension.begin(), upperAscii);
    std::string own = joinPath(folder, withoutExtension(name) + "." + extension);
    if (exists(own))
        return own;
    // A file of other letters (a table copied from a file system that ignores them) is the table's,
    // unless another table spelled as it is lies beside it.
    const std::string found = findIgnoringCase(folder, nameOf(own));
    if (!found.empty() && !belongsToAnotherTable(folder, found, name))
        return joinPath(folder, found);
    return own;
}

}  // namespace vmq
