// The backend of a conversion from the command line: no windows and no script. It answers the
// dialogs the command line's start and the run open, as a user who took every default would, with
// the conversion's own choices where it has them: OK in ASCII File Format Options (the side's saved
// layout or the dialog's defaults), Convert in Match Fields (the fields of equal names, linked as
// the dialog opens), the date order and century in Date Format, --append or --replace at the
// question about the output's records. A dialog that waits again after its answer (a failure kept
// it open) is cancelled, so that the program ends. Messages go to standard error, with a progress
// line while the meter runs when standard error is a terminal; an interrupt (Ctrl+C) presses the
// meter's Cancel.
#pragma once

#include "platform/ui/backend.h"
#include "quillmox/app/command_line.h"

#include <map>
#include <string>

class DryRunFiles;

// What a dry run says when it ends, whatever the run found.
constexpr const char* kDryRunEndText = "dry run: no file was changed";
// A dry run's word for a run that went through.
constexpr const char* kDryRunSuccessText = "Every record would be transferred";

class ConversionBackend : public Backend {
public:
    // A dry run's messages name its stand-ins by the user's names.
    ConversionBackend(const char* programName, const ConversionRequest& request, const DryRunFiles* dryRun = nullptr);
    ~ConversionBackend() override;

    // True when the command line cannot run: a name it gives was refused before Match Fields (one
    // file under both names, an empty text input, a text output that may not be written, ...), or
    // the output held records and it said neither --append nor --replace.
    bool refusedCommandLine() const { return refusedNames_ || refusedExisting_; }
    // True when the run told of values it changed (its report).
    bool changedValues() const { return changedValues_; }

    ScreenMetrics metrics() const override { return {}; }
    bool seen() const override { return false; }
    void windowCreated(HWND window) override {}
    void windowDestroyed(HWND window) override { answered_.erase(window); }
    void windowChanged(HWND window, Change what) override;
    void dialogStarted(HWND dialog) override;
    void dialogEnded(HWND dialog, int result) override {}
    void waitForUser() override;
    void pollUser() override {}
    int messageBox(HWND owner, const std::string& text, const std::string& caption, UINT style) override;
    std::optional<std::string> chooseFile(const OPENFILENAME& record, const std::string& refused) override {
        return std::nullopt;
    }
    void beep() override {}
    void showHelp(HWND window, const std::string& helpFile, UINT command) override {}
    void meterOpened(HWND meterDialog, const std::string& title, std::uint32_t total) override;
    void meterClosed(HWND meterDialog, std::uint32_t steps) override;
    void programEnded(int exitCode) override {}

private:
    // The answer a dialog gets the first time it waits.
    void answer(HWND dialog, const std::string& templateName);
    // Convert in Match Fields, unless a side has no fields (its header could not be read, or it
    // holds none): then the dialog is cancelled, after a word when opening the files said none.
    void answerMatchFields(HWND dialog);
    void showProgress(std::uint32_t count, std::uint32_t total);
    void endProgressLine();

    std::string program_;
    ConversionRequest request_;
    const DryRunFiles* dryRun_;
    bool refusedExisting_ = false;
    bool matchFieldsStarted_ = false;
    bool refusedNames_ = false;
    bool changedValues_ = false;
    std::map<HWND, bool> answered_;
    bool progressOnTerminal_ = false;
    std::string meterTitle_;
    int shownPercent_ = -1;
};
