// The files of a dry run (quillmox --convert --dry-run): a run that does everything but change a
// file works on stand-ins in a scratch folder, removed when it ends.
//
// The output and the files beside it that share its name (its memo file, key files, side files)
// are copied there, with their modes and times; the input and its files are linked there, but for
// its side files, which the layout dialog may save, copied too; the settings folder's profiles
// (Fernwick.Ini, WIN.INI) are copied into a settings folder there, which the run uses in its
// place. So the run opens, links and reads as a real one does, and its writes reach only the
// scratch folder.
#pragma once

#include <string>
#include <utility>
#include <vector>

class DryRunFiles {
public:
    // Makes the scratch folder and its stand-ins; ready() tells whether that worked.
    DryRunFiles(const std::string& inputName, const std::string& outputName);
    // Removes the scratch folder and gives the run back its own settings folder.
    ~DryRunFiles();
    DryRunFiles(const DryRunFiles&) = delete;
    DryRunFiles& operator=(const DryRunFiles&) = delete;

    bool ready() const { return error_.empty(); }
    // Why the stand-ins could not be made.
    const std::string& error() const { return error_; }

    // The names the run works on in place of the input's and the output's.
    const std::string& inputName() const { return inputStandIn_; }
    const std::string& outputName() const { return outputStandIn_; }
    // A text of the run (a message) with the stand-ins' names given back as the user gave them.
    std::string withUsersNames(std::string text) const;

private:
    void standIn(const std::string& name, const std::string& folder, bool copied);
    void fail(const std::string& reason);

    std::string root_;
    std::string inputStandIn_;
    std::string outputStandIn_;
    std::vector<std::pair<std::string, std::string>> names_;  // a stand-in's name, the user's
    std::string settingsFolder_;                              // what FERNWICK_WINDIR held, if set
    bool settingsFolderSet_ = false;
    std::string error_;
};
