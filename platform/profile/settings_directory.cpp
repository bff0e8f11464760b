// The settings directory, which plays the part of the Windows directory.
#include "platform/profile/profile.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace {

constexpr const char* kSettingsVariable = "FERNWICK_WINDIR";
constexpr const char* kConfigVariable = "XDG_CONFIG_HOME";
constexpr const char* kSettingsFolderName = "fernwick";
constexpr const char* kDefaultConfigFolder = ".config";

// An unset variable and an empty one give the same empty string, so callers need only one test.
std::string environment(const char* name) {
    const char* value = getenv(name);
    return value ? std::string(value) : std::string();
}

}  // namespace

std::string settingsDirectory() {
    std::string windir = environment(kSettingsVariable);
    // Taken as it stands, with no folder name added, and a relative path is accepted here, unlike
    // the one from kConfigVariable.
    if (!windir.empty())
        return windir;
    std::string config = environment(kConfigVariable);
    if (!config.empty() && config[0] == '/')
        return config + "/" + kSettingsFolderName;  // relative ones are ignored
    std::string home = environment("HOME");
    if (home.empty()) {
        // The user database is asked only when HOME gives nothing; a user without an entry leaves
        // home empty.
        if (const passwd* user = getpwuid(getuid()))
            home = user->pw_dir ? user->pw_dir : "";
    }
    // The empty result tells callers that there is no settings directory, so they must test for it
    // before joining a file name to it.
    if (home.empty())
        return {};
    return home + "/" + kDefaultConfigFolder + "/" + kSettingsFolderName;
}
