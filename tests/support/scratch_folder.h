// A fresh folder for one test, removed with everything in it when the object goes, also when a
// check stops the test early.
#pragma once

#include <string>
#include <string_view>

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    // The path of a file or folder inside it.
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes the bytes into the named file; its path.
    std::string write(const std::string& name, std::string_view bytes) const;
    // The bytes of the named file; empty when it cannot be read.
    std::string read(const std::string& name) const;

private:
    std::string path_;
};

// A scratch folder that is the settings folder (FERNWICK_WINDIR) for as long as it lives; the
// variable's earlier value comes back after.
class SettingsFolder : public ScratchFolder {
public:
    SettingsFolder();
    ~SettingsFolder();

private:
    std::string saved_;
    bool hadValue_ = false;
};
