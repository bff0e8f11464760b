#include "plugins/vmq/file_names.h"

#include "platform/text/ascii_text.h"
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

std::string companionFileName(const std::string& dataFileName, const std::string& given) {
    std::string folder = folderOf(dataFileName);
    std::string name = nameOf(dataFileName);
    std::string extension = given;
    std::string wanted = withoutExtension(name) + "." + extension;
    std::string found = findIgnoringCase(folder, wanted);
    if (!found.empty())
        return joinPath(folder, found);
    std::string sample = extensionOf(name).empty() ? name : extensionOf(name);
    if (looksUpperCase(sample)) {
        std::transform(extension.begin(), extension.end(), extension.begin(), upperAscii);
    }
    return joinPath(folder, withoutExtension(name) + "." + extension);
}

}  // namespace vmq
