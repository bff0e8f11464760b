#include "quillmox/app/dry_run.h"

#include "common/settings_file.h"
#include "platform/file/name_match.h"
#include "platform/path/path_name.h"
#include "platform/profile/profile.h"
#include "platform/text/ascii_text.h"
#include "quillmox/ascii/side_files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kScratchTemplate = "quillmox-dry-run.XXXXXX";
constexpr const char* kSettingsVariable = "FERNWICK_WINDIR";

std::string temporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder == '/' ? folder : "/tmp";
}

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

// A copy with the original's mode and last-write time (the side files' times choose the layout).
bool copyWithTimes(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    if (error)
        return false;
    fs::permissions(to, fs::status(from, error).permissions(), error);
    const fs::file_time_type written = fs::last_write_time(from, error);
    if (!error)
        fs::last_write_time(to, written, error);
    return true;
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
    if (mkdtemp(pattern.data()) == nullptr) {
        fail("no scratch folder can be made in " + temporaryFolder());
        return;
    }
    root_ = pattern;
    std::error_code error;
    for (const char* folder : {"input", "output", "settings"})
        fs::create_directory(joinPath(root_, folder), error);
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
        if (!found.empty() && !copyWithTimes(found, joinPath(settings, nameOf(found))))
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
    std::error_code error;
    if (!root_.empty())
        fs::remove_all(root_, error);
}

void DryRunFiles::standIn(const std::string& name, const std::string& folder, bool copied) {
    const std::string own = nameOf(name);
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folderOrCurrent(folderOf(name)), error)) {
        const std::string found = entry.path().filename().string();
        if (!belongsToSet(found, own) || !entry.is_regular_file(error))
            continue;
        const fs::path standIn = fs::path(folder) / found;
        if (copied || isSideFile(found)) {
            if (!copyWithTimes(entry.path(), standIn))
                fail(entry.path().string() + " cannot be copied");
        } else {
            fs::create_symlink(fs::absolute(entry.path(), error), standIn, error);
            if (error)
                fail(entry.path().string() + " cannot be linked: " + error.message());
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
