// The script backend: no display; the user's actions come from a scenario script, and what the user
// would have seen goes to a transcript (docs/scenarios.md has the format).
#pragma once

#include "platform/ui/backend.h"
#include "platform/ui/script/script_source.h"

#include <memory>
#include <string>
#include <vector>

constexpr int kScriptMismatchExitCode = 3;
constexpr int kScriptUnavailableExitCode = 2;  // the script or transcript file cannot be used
constexpr const char* kScriptVariable = "FERNWICK_SCRIPT";
constexpr const char* kTranscriptVariable = "FERNWICK_TRANSCRIPT";
constexpr const char* kScreenVariable = "FERNWICK_SCREEN";

class ScriptBackend : public Backend {
public:
    // In a session (tests) a mismatch throws ScriptMismatch and the transcript collects in memory;
    // otherwise it goes to the file (standard error when none) and a mismatch ends the process.
    ScriptBackend(ScriptSource script, ScreenMetrics metrics, int transcript, bool session);
    ~ScriptBackend() override;

    ScreenMetrics metrics() const override { return screen_; }
    void windowCreated(HWND window) override {}
    void windowDestroyed(HWND window) override;
    void windowChanged(HWND window, Change what) override;
    void dialogStarted(HWND dialog) override;
    void dialogEnded(HWND dialog, int result) override;
    void waitForUser() override;
    void pollUser() override {}
    int messageBox(HWND owner, const std::string& text, const std::string& caption, UINT style) override;
    std::optional<std::string> chooseFile(const OPENFILENAME& record, const std::string& refused) override;
    void beep() override;
    void showHelp(HWND window, const std::string& helpFile, UINT command) override;
    void meterOpened(HWND meterDialog, const std::string& title, std::uint32_t total) override;
    void meterClosed(HWND meterDialog, std::uint32_t steps) override;
    void programEnded(int exitCode) override;

    // The transcript collected in a session since the last call.
    std::string takeTranscript();

private:
    void writeLine(const std::string& line);
    // The next line, after writing the dumps before it; a used-up script stops the program.
    const ScriptLine& nextLine(const std::string& showing);
    [[noreturn]] void mismatch(const ScriptLine* line, const std::string& reason, const std::string& showing);
    // Performs a user action on the active window (script_actions.cpp); false with the reason when
    // the line does not fit it.
    bool perform(const ScriptLine& line, std::string* reason);
    void dump();

    ScriptSource source_;
    ScreenMetrics screen_;
    int transcript_;  // the descriptor the transcript goes to, -1 for memory
    bool session_;
    std::string memory_;
    HWND cancelMeter_ = 0;  // the meter whose Cancel the script presses after step cancelAfter_
    std::uint32_t cancelAfter_ = 0;
};

// What a window shows, for mismatch lines: "dialog NAME", "window "CAPTION"" or "nothing".
std::string describeWindow(HWND window);
// The dump of a window (window_dump.cpp): its rectangle line, then one line per control.
std::vector<std::string> dumpWindow(HWND window);

// A session backend over a script given as text (the active backend's default, and the tests').
std::unique_ptr<ScriptBackend> makeScriptSessionBackend(const std::string& script, const char* programName);
