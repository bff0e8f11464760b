// The script backend: takes the next script line whenever the program waits for the user, and
// writes the transcript.
#include "platform/ui/script/script_backend.h"

#include "platform/file/descriptor_io.h"
#include "platform/file/file_system.h"
#include "platform/file/open_file.h"
#include "platform/ui/dialog_rules.h"
#include "platform/ui/script/script_session.h"
#include "platform/ui/script/script_text.h"
#include "platform/ui/user_actions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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

// The lines of a script read from a descriptor as they come, which a pipe gives a line at a time.
class DescriptorStream : public std::istream {
public:
    explicit DescriptorStream(int descriptor) : std::istream(&buffer_), buffer_(descriptor) {}

private:
    class Buffer : public std::streambuf {
    public:
        explicit Buffer(int descriptor) : descriptor_(descriptor) {}
        ~Buffer() override { closeDescriptor(descriptor_); }
        Buffer(const Buffer&) = delete;
        Buffer& operator=(const Buffer&) = delete;

    protected:
        int_type underflow() override {
            const std::int64_t read = readNext(descriptor_, block_, sizeof block_);
            if (read <= 0)
                return traits_type::eof();
            setg(block_, block_, block_ + read);
            return traits_type::to_int_type(block_[0]);
        }

    private:
        int descriptor_;
        char block_[4096];
    };
    Buffer buffer_;
};

}  // namespace

ScriptBackend::ScriptBackend(ScriptSource script, ScreenMetrics metrics, int transcript, bool inSession)
    : source_(std::move(script)), screen_(metrics), transcript_(transcript), session_(inSession) {}

ScriptBackend::~ScriptBackend() {
    if (transcript_ >= 0 && transcript_ != STDERR_FILENO) {
        closeDescriptor(transcript_);
    }
}

void ScriptBackend::writeLine(const std::string& line) {
    if (transcript_ >= 0) {
        writeToStream(transcript_, line + "\n");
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
    writeLine(report);
    if (session_) {
        throw ScriptMismatch(report);
    }
    writeLine("exit " + std::to_string(kScriptMismatchExitCode));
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
        writeLine(line);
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
                        writeLine(shown + " -> " + answer.word);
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
        writeLine(shown + " -> " + quoteTranscriptText(line.words[1]));
        return line.words[1];
    }
    if (line.words.size() == 1 && line.words[0] == "open-cancel") {
        writeLine(shown + " -> cancel");
        return std::nullopt;
    }
    mismatch(&line, "an Open dialog is showing", shown);
}

void ScriptBackend::beep() { writeLine("beep"); }

void ScriptBackend::showHelp(HWND window, const std::string& helpFile, UINT command) {
    if (command == HELP_QUIT) {
        return;  // closing help shows nothing
    }
    writeLine("help " + quoteTranscriptText(helpFile) +
              (command == HELP_INDEX ? " index" : " command " + std::to_string(command)));
}

void ScriptBackend::dialogStarted(HWND dialog) { writeLine("dialog " + findWindow(dialog)->templateName); }

void ScriptBackend::dialogEnded(HWND dialog, int result) {
    writeLine("end " + findWindow(dialog)->templateName + " " + std::to_string(result));
}

void ScriptBackend::meterOpened(HWND meterDialog, const std::string& title, std::uint32_t total) {
    writeLine("meter " + quoteTranscriptText(title) + " " + std::to_string(total));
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
    if (what != Change::Meter || cancelMeter_ == 0)
        return;
    const Window* w = findWindow(window);
    if (w != nullptr && w->parent == cancelMeter_ && w->meterCount == cancelAfter_) {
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
    writeLine("meter-close " + std::to_string(steps));
    if (meterDialog == cancelMeter_) {
        cancelMeter_ = 0;
    }
}

void ScriptBackend::programEnded(int exitCode) { writeLine("exit " + std::to_string(exitCode)); }

std::unique_ptr<ScriptBackend> makeScriptSessionBackend(const std::string& script, const char* programName) {
    return std::make_unique<ScriptBackend>(ScriptSource(std::make_unique<std::istringstream>(script)),
                                           screenFromEnvironment(), -1, true);
}

std::unique_ptr<Backend> makeScriptBackend(const char* programName) {
    std::unique_ptr<std::istream> script = std::make_unique<std::istringstream>();
    if (const char* path = std::getenv(kScriptVariable); path != nullptr && *path != '\0') {
        // Opened as a reader waits for a pipe's writer, and read as it comes.
        const int file = openAt(AT_FDCWD, path, O_RDONLY);
        if (file < 0) {
            std::fprintf(stderr, "%s: cannot read the scenario script %s: %s\n", programName, path,
                         systemReasonOf(errno).c_str());
            std::exit(kScriptUnavailableExitCode);
        }
        script = std::make_unique<DescriptorStream>(file);
    }
    int transcript = STDERR_FILENO;
    if (const char* path = std::getenv(kTranscriptVariable); path != nullptr && *path != '\0') {
        transcript = openDescriptor(path, O_WRONLY | O_CREAT | O_TRUNC);
        if (transcript < 0) {
            std::fprintf(stderr, "%s: cannot write the transcript %s: %s\n", programName, path,
                         systemReasonOf(errno).c_str());
            std::exit(kScriptUnavailableExitCode);
        }
    }
    return std::make_unique<ScriptBackend>(ScriptSource(std::move(script)), screenFromEnvironment(), transcript, false);
}
