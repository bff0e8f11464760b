// The script backend: takes the next script line whenever the program waits for the user, and
// writes the transcript.
#include "platform/ui/script/script_backend.h"

#include "platform/ui/dialog_rules.h"
#include "platform/ui/script/script_session.h"
#include "platform/ui/script/script_text.h"
#include "platform/ui/user_actions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

struct Answer {
    const char* word;
    int code;
};
constexpr Answer kAnswers[] = {{"OK", IDOK}, {"CANCEL", IDCANCEL}, {"YES", IDYES}, {"NO", IDNO}};

std::string hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// The filter's zero-separated parts, written with | between them.
std::string filterText(const char* filter) {
    std::string out;
    if (filter == nullptr) {
        return out;
    }
    for (const char* part = filter; *part != '\0'; part += std::strlen(part) + 1) {
        if (!out.empty()) {
            out += '|';
        }
        out += part;
    }
    return out;
}

std::string text(const char* value) { return value == nullptr ? "" : value; }

ScreenMetrics screenFromEnvironment() {
    ScreenMetrics metrics;
    if (const char* size = std::getenv(kScreenVariable)) {
        int width = 0;
        int height = 0;
        char end = 0;
        if (std::sscanf(size, "%dx%d%c", &width, &height, &end) == 2 && width > 0 && height > 0) {
            metrics.width = width;
            metrics.height = height;
        }
    }
    return metrics;
}

}  // namespace

ScriptBackend::ScriptBackend(ScriptSource script, ScreenMetrics metrics, std::FILE* transcript, bool inSession)
    : source_(std::move(script)), screen_(metrics), file_(transcript), session_(inSession) {}

ScriptBackend::~ScriptBackend() {
    if (file_ != nullptr && file_ != stderr) {
        std::fclose(file_);
    }
}

void ScriptBackend::write(const std::string& line) {
    if (file_ != nullptr) {
        std::fputs((line + "\n").c_str(), file_);
        std::fflush(file_);
    } else {
        memory_ += line + "\n";
    }
}

std::string ScriptBackend::takeTranscript() {
    std::string taken;
    taken.swap(memory_);
    return taken;
}

void ScriptBackend::mismatch(const ScriptLine* line, const std::string& reason, const std::string& showing) {
    std::string report = line == nullptr ? "script used up"
                                         : "mismatch line " + std::to_string(line->number) + " " +
                                               quoteTranscriptText(line->text) + ": " + reason;
    report += "; showing " + showing;
    write(report);
    if (session_) {
        throw ScriptMismatch(report);
    }
    write("exit " + std::to_string(kScriptMismatchExitCode));
    _exit(kScriptMismatchExitCode);
}

const ScriptLine& ScriptBackend::nextLine(const std::string& showing) {
    for (;;) {
        const ScriptLine* taken = source_.take();
        if (taken == nullptr) {
            mismatch(nullptr, "", showing);
        }
        const ScriptLine& line = *taken;
        if (!line.error.empty()) {
            mismatch(&line, line.error, showing);
        }
        if (line.words.size() == 1 && line.words[0] == "dump") {
            dump();
            continue;
        }
        return line;
    }
}

void ScriptBackend::dump() {
    for (const std::string& line : dumpWindow(GetActiveWindow())) {
        write(line);
    }
}

void ScriptBackend::waitForUser() {
    const std::string showing = describeWindow(GetActiveWindow());
    const ScriptLine& line = nextLine(showing);
    std::string reason;
    if (!perform(line, &reason)) {
        mismatch(&line, reason, showing);
    }
}

int ScriptBackend::messageBox(HWND owner, const std::string& body, const std::string& caption, UINT style) {
    const std::string shown =
        "message " + hex(style) + " " + quoteTranscriptText(caption) + " " + quoteTranscriptText(body);
    const ScriptLine& line = nextLine(shown);
    if (line.words.size() == 2 && line.words[0] == "answer") {
        for (const Answer& answer : kAnswers) {
            if (line.words[1] == answer.word) {
                for (int button : messageButtons(style)) {
                    if (button == answer.code) {
                        write(shown + " -> " + answer.word);
                        return answer.code;
                    }
                }
                mismatch(&line, "the message box has no such button", shown);
            }
        }
    }
    mismatch(&line, "a message box is showing", shown);
}

std::optional<std::string> ScriptBackend::chooseFile(const OPENFILENAME& record, const std::string&) {
    const std::string shown = "open " + quoteTranscriptText(record.lpstrTitle != nullptr ? record.lpstrTitle : "Open") +
                              " " + quoteTranscriptText(filterText(record.lpstrFilter)) + " " +
                              quoteTranscriptText(text(record.lpstrDefExt)) + " " + hex(record.Flags);
    const ScriptLine& line = nextLine(shown);
    if (line.words.size() == 2 && line.words[0] == "open") {
        write(shown + " -> " + quoteTranscriptText(line.words[1]));
        return line.words[1];
    }
    if (line.words.size() == 1 && line.words[0] == "open-cancel") {
        write(shown + " -> cancel");
        return std::nullopt;
    }
    mismatch(&line, "an Open dialog is showing", shown);
}

void ScriptBackend::beep() { write("beep"); }

void ScriptBackend::showHelp(HWND window, const std::string& helpFile, UINT command) {
    if (command == HELP_QUIT) {
        return;  // closing help shows nothing
    }
    write("help " + quoteTranscriptText(helpFile) +
          (command == HELP_INDEX ? " index" : " command " + std::to_string(command)));
}

void ScriptBackend::dialogStarted(HWND dialog) { write("dialog " + findWindow(dialog)->templateName); }

void ScriptBackend::dialogEnded(HWND dialog, int result) {
    write("end " + findWindow(dialog)->templateName + " " + std::to_string(result));
}

void ScriptBackend::meterOpened(HWND meterDialog, const std::string& title, std::uint32_t total) {
    write("meter " + quoteTranscriptText(title) + " " + std::to_string(total));
    cancelMeter_ = 0;
    const ScriptLine* coming = source_.peek();
    if (coming != nullptr && coming->words.size() == 2 && coming->words[0] == "meter-cancel") {
        const ScriptLine& line = *source_.take();
        char* end = nullptr;
        unsigned long step = std::strtoul(line.words[1].c_str(), &end, 10);
        if (*end != '\0' || step == 0 || line.words[1][0] == '-') {
            mismatch(&line, "the step must be a number from 1", "meter " + quoteTranscriptText(title));
        }
        cancelMeter_ = meterDialog;
        cancelAfter_ = static_cast<std::uint32_t>(step);
    }
}

void ScriptBackend::windowChanged(HWND window, Change what) {
    // Cancel is pressed as soon as the meter shows the chosen step, so that this step's drain of the
    // queue delivers it.
    const Window* w = findWindow(window);
    if (what == Change::Meter && cancelMeter_ != 0 && w != nullptr && w->parent == cancelMeter_ &&
        w->meterCount == cancelAfter_) {
        HWND cancel = GetDlgItem(cancelMeter_, IDCANCEL);
        cancelMeter_ = 0;
        userClick(cancel);
    }
}

void ScriptBackend::windowDestroyed(HWND window) {
    if (window == cancelMeter_) {
        cancelMeter_ = 0;
    }
}

void ScriptBackend::meterClosed(HWND meterDialog, std::uint32_t steps) {
    write("meter-close " + std::to_string(steps));
    if (meterDialog == cancelMeter_) {
        cancelMeter_ = 0;
    }
}

void ScriptBackend::programEnded(int exitCode) { write("exit " + std::to_string(exitCode)); }

std::unique_ptr<ScriptBackend> makeScriptSessionBackend(const std::string& script, const char* programName) {
    return std::make_unique<ScriptBackend>(ScriptSource(std::make_unique<std::istringstream>(script)),
                                           screenFromEnvironment(), nullptr, true);
}

std::unique_ptr<Backend> makeScriptBackend(const char* programName) {
    std::unique_ptr<std::istream> script = std::make_unique<std::istringstream>();
    if (const char* path = std::getenv(kScriptVariable); path != nullptr && *path != '\0') {
        auto in = std::make_unique<std::ifstream>(path, std::ios::binary);
        if (!*in) {
            std::fprintf(stderr, "%s: cannot read the scenario script %s: %s\n", programName, path,
                         std::strerror(errno));
            std::exit(kScriptUnavailableExitCode);
        }
        script = std::move(in);
    }
    std::FILE* transcript = stderr;
    if (const char* path = std::getenv(kTranscriptVariable); path != nullptr && *path != '\0') {
        transcript = std::fopen(path, "we");
        if (transcript == nullptr) {
            std::fprintf(stderr, "%s: cannot write the transcript %s: %s\n", programName, path, std::strerror(errno));
            std::exit(kScriptUnavailableExitCode);
        }
    }
    return std::make_unique<ScriptBackend>(ScriptSource(std::move(script)), screenFromEnvironment(), transcript, false);
}
