/*
 * Gives a test a temporary folder for as long as an object lives, and can point the settings
 * variable at it. The base class makes the folder before SettingsFolder sets the variable, and the
 * variable is restored before the base removes the folder.
 */
#include "tests/support/scratch_folder.h"

#include "tests/support/file_contents.h"

#include <filesystem>
#include <stdexcept>

#include <cstdlib>

namespace {

constexpr const char* kFolderPattern = "fernwick_test_XXXXXX";
constexpr const char* kSettingsVariable = "FERNWICK_WINDIR";

}  // namespace

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / kFolderPattern).string();
    // mkdtemp replaces the X characters in place, so pattern then holds the real name.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a scratch folder from " + pattern);
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    // A test may have left the folder, or something in it, read-only.
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // A folder is opened up before the increment descends into it. Links are passed over,
        // because changing permissions through one would alter its target.
        if (it->is_directory(ignored) && !it->is_symlink(ignored))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

std::string ScratchFolder::write(const std::string& name, std::string_view bytes) const {
    writeFile(file(name), bytes);
    return file(name);
}

std::string ScratchFolder::read(const std::string& name) const { return readFile(file(name)); }

SettingsFolder::SettingsFolder() {
    // The value is copied because setenv may invalidate the pointer. The flag tells a variable set
    // to empty from one not set.
    if (const char* previous = std::getenv(kSettingsVariable)) {
        hadValue_ = true;
        saved_ = previous;
    }
    setenv(kSettingsVariable, path().c_str(), 1);
}

SettingsFolder::~SettingsFolder() {
    if (hadValue_)
        setenv(kSettingsVariable, saved_.c_str(), 1);
    else
        unsetenv(kSettingsVariable);
}
