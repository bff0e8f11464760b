#include "quillmox/app/dry_run.h"

#include "common/settings_file.h"
#include "platform/file/file_system.h"
#include "platform/file/name_match.h"
#include "platform/file/open_file.h"
#include "platform/path/path_name.h"
#include "platform/profile/profile.h"
#include "platform/text/ascii_text.h"
#include "quillmox/ascii/side_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kScratchTemplate = "quillmox-dry-run.XXXXXX";
constexpr const char* kSettingsVariable = "FERNWICK_WINDIR";

// The files of a name's set: the file itself and those beside it named as it is up to its last dot,
// in any case (cust.dbf: cust.dbt, cust.cdx, cust.3, cust.asd, ...).
bool belongsToSet(const std::string& candidate, const std::string& name) {
    const std::string stem = withoutExtension(name) + ".";
    return equalIgnoringAsciiCase(candidate, name) ||
           (candidate.size() > stem.size() &&
            equalIgnoringAsciiCase(std::string_view(candidate).substr(0, stem.size()), stem));
}

// A side file of a text's layout, which the layout dialog saves.
bool isSideFile(const std::string& name) {
    const std::string extension = extensionOf(name);
    return equalIgnoringAsciiCase(extension, kStructureFileExtension) ||
           equalIgnoringAsciiCase(extension, kFormatFileExtension);
}

// How a folder of the user's prefixes a name in it: "" for the current folder.
std::string folderPrefix(const std::string& name) {
    std::string folder = folderOf(name);
    if (!folder.empty() && folder != "/")
        folder += '/';
    return folder;
}

}  // namespace

DryRunFiles::DryRunFiles(const std::string& inputName, const std::string& outputName) {
    std::string pattern = joinPath(temporaryFolder(), kScratchTemplate);
    if (!makeUniqueFolder(pattern)) {
        fail("no scratch folder can be made in " + temporaryFolder());
        return;
    }
    root_ = pattern;
    for (const char* folder : {"input", "output", "settings"})
        makeFolder(joinPath(root_, folder));
    outputStandIn_ = joinPath(joinPath(root_, "output"), nameOf(outputName));
    inputStandIn_ = joinPath(joinPath(root_, "input"), nameOf(inputName));
    standIn(outputName, joinPath(root_, "output"), true);
    standIn(inputName, joinPath(root_, "input"), false);
    names_.emplace_back(outputStandIn_, outputName);
    names_.emplace_back(inputStandIn_, inputName);
    names_.emplace_back(joinPath(root_, "output") + "/", folderPrefix(outputName));
    names_.emplace_back(joinPath(root_, "input") + "/", folderPrefix(inputName));

    const std::string settings = joinPath(root_, "settings");
    const std::string ownSettings = settingsDirectory();
    for (const char* profile : {kSettingsFileName, kSystemProfileName}) {
        const std::string found = findFileIgnoringCase(ownSettings, profile);
        // A copy keeps the original's mode and last-write time (the side files' times choose the layout).
        if (!found.empty() && !copyFileWithTimes(found, joinPath(settings, nameOf(found))))
            fail("the settings in " + found + " cannot be copied");
    }
    if (const char* set = std::getenv(kSettingsVariable)) {
        settingsFolder_ = set;
        settingsFolderSet_ = true;
    }
    setenv(kSettingsVariable, settings.c_str(), 1);
}

DryRunFiles::~DryRunFiles() {
    if (settingsFolderSet_)
        setenv(kSettingsVariable, settingsFolder_.c_str(), 1);
    else
        unsetenv(kSettingsVariable);
    if (!root_.empty())
        removeTree(root_);
}

void DryRunFiles::standIn(const std::string& name, const std::string& folder, bool copied) {
    const std::string own = nameOf(name);
    const std::string from = folderOrCurrent(folderOf(name));
    for (const std::string& found : namesInFolder(from)) {
        const std::string path = joinPath(from, found);
        if (!belongsToSet(found, own) || !isRegularFile(path))
            continue;
        const std::string standIn = joinPath(folder, found);
        if (copied || isSideFile(found)) {
            if (!copyFileWithTimes(path, standIn))
                fail(path + " cannot be copied");
        } else if (!makeSymbolicLink(path[0] == '/' ? path : joinPath(currentFolder(), path), standIn)) {
            fail(path + " cannot be linked: " + systemReasonOf(errno));
        }
    }
}

void DryRunFiles::fail(const std::string& reason) {
    if (error_.empty())
        error_ = reason;
}

std::string DryRunFiles::withUsersNames(std::string text) const {
    for (const auto& [standIn, users] : names_) {
        for (std::size_t at = text.find(standIn); at != std::string::npos; at = text.find(standIn, at + users.size()))
            text.replace(at, standIn.size(), users);
    }
    return text;
}
