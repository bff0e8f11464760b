// The transfers of a generated 8-field xBase table (Windows ANSI, some of its texts beyond ASCII),
// each through the real job and run loop (script backend, meter on), side by side with its floor:
// a small C program of bench/floors doing the same work and no more (read and format, parse and
// store, copy records). Runs are interleaved (ours, the floor, ours, ...) and the medians printed
// with their ratio, each side's processor time and peak memory, and a checksum of each output, which
// must not change when the code does; the floor's output is compared with ours. Before them a script
// of small conversions: `quillmox --convert --no-sync` of a 10-record table, one process each, beside `pgdbf`
// of the same table when it is installed.
//
//   transfer_bench [COUNT [FOLDER [MODE [CASE]]]]
//
// COUNT records (default 1000000) in FOLDER (default /tmp/transfer_bench). MODE "floors" (the
// default) as above; "peers" adds pgdbf and ogr2ogr beside each transfer, once, and a round at a
// tenth of the records for the peak memory; "ours" runs each transfer once, alone, for a profiler
// (bench/README.md), and "unsynced" the same with the outputs not synced (quillmox --no-sync), to
// tell what the syncs cost. CASE runs only the transfers whose title holds it.
#include "bench_table.h"

#include "common/messages.h"
#include "platform/file/descriptor_io.h"
#include "platform/library/library.h"
#include "platform/ui/script/script_session.h"
#include "quillmox/transfer/transfer_job.h"
#include "resources/quillmox/quillmox_resources.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kDefaultCount = 1000000;
constexpr const char* kDriver = "VMQ.DLL";
constexpr int kFlatRoundDivisor = 10;
constexpr int kRuns = 5;                   // interleaved runs of each transfer and its floor
constexpr int kScriptRuns = 50;            // conversions of the small table, each side
constexpr std::uint32_t kSmallCount = 10;  // records of the small table
constexpr const char* kSuccessAnswer = "answer OK\n";
constexpr const char* kDateDialogAnswer = "click 1\n";  // OK in the Date Format dialog

struct Outcome {
    double seconds = 0;
    double cpuSeconds = 0;  // user and system time
    long peakKilobytes = 0;
    bool ok = false;
};

// Runs work in a child process; its wall time, its peak memory and whether it exited with 0.
Outcome inChild(const std::function<int()>& work) {
    std::fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0)
        _exit(work());
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    Outcome outcome;
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    outcome.peakKilobytes = usage.ru_maxrss;
    auto secondsOf = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    outcome.cpuSeconds = secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
    outcome.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return outcome;
}

// Runs a program, its standard output into the file named, or nowhere, its standard error nowhere.
int runCommand(const std::vector<std::string>& words, const std::string& output) {
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    int quiet = output.empty() ? open("/dev/null", O_WRONLY) : open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(quiet, STDOUT_FILENO);
    dup2(open("/dev/null", O_WRONLY), STDERR_FILENO);
    execvp(argv[0], argv.data());
    return 127;
}

bool installed(const char* program) {
    return inChild([&] { return runCommand({"sh", "-c", std::string("command -v ") + program}, ""); }).ok;
}

// One transfer through TransferJob and runTransfer: every output field linked to the input field
// in the same place, the dialogs answered. Never inlined, so that a profiler can count it alone
// (bench/README.md).
[[gnu::noinline]] int transfer(const std::string& input, const char* inputLibrary, const std::string& output,
                               const char* outputLibrary, std::int32_t textCodePage, const std::string& answers) {
    registerResources(quillmoxResources());
    programInstance = 1;
    HINSTANCE controls = LoadLibrary("Bwcc.DLL");
    startScriptSession(answers, "quillmox");
    AsciiOptions text;
    text.separator = ',';
    text.delimiter = '"';
    text.codePage = textCodePage;
    bool done = false;
    {
        TransferJob job(input.c_str(), inputLibrary, text, output.c_str(), outputLibrary, text, false);
        const std::vector<std::string> names = job.output().fieldNames();
        const std::vector<std::string> inputs = job.input().fieldNames();
        for (std::size_t i = 0; i < names.size() && i < inputs.size(); ++i)
            job.addLink(inputs[i].c_str(), names[i].c_str(), LinkKind::InputField);
        done = runTransfer(job, 0);
    }
    endScriptSession();
    FreeLibrary(controls);
    return done ? 0 : 1;
}

struct Case {
    const char* title = "";
    std::string input;
    const char* inputLibrary = "";  // "" for a text file
    std::string output;
    const char* outputLibrary = "";
    std::int32_t textCodePage = kCodePageWindowsAnsi;
    std::string answers = kSuccessAnswer;
    std::vector<std::string> floor;  // the floor's words
    std::string floorOutput;         // the file the floor writes
    std::vector<std::string> peer;   // the peer's words
    std::string peerOutput;          // where the peer's standard output goes ("": nowhere)
    bool emptyTable = false;         // the outputs are empty tables of the benchmark's fields before each run
};

void remove(const std::string& file) {
    std::filesystem::path path(file);
    for (const char* extension : {".dbf", ".shp", ".shx", ".prj", ".cpg", ".dbt", ".csv", ".txt", ".sql"})
        std::filesystem::remove(path.replace_extension(extension));
}

// Where a table's header holds the day it was last written, which a checksum passes over.
constexpr std::streamsize kLastUpdateAt = 1;
constexpr std::streamsize kLastUpdateSize = 3;

// FNV-1a of the file's bytes, but for a table's last update; 0 for a file that cannot be read.
std::uint64_t checksum(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return 0;
    const bool table = std::filesystem::path(file).extension() == ".dbf";
    std::uint64_t hash = 0xcbf29ce484222325;
    char block[1 << 16];
    bool start = true;
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i) {
            if (start && table && i >= kLastUpdateAt && i < kLastUpdateAt + kLastUpdateSize)
                continue;
            hash = (hash ^ static_cast<unsigned char>(block[i])) * 0x100000001b3;
        }
        start = false;
    }
    return hash;
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The medians of a side's runs.
struct Medians {
    double seconds = 0;
    double cpuSeconds = 0;
    double peakMegabytes = 0;
    bool ok = true;
};

Medians mediansOf(const std::vector<Outcome>& runs) {
    std::vector<double> seconds, cpu, peak;
    Medians medians;
    for (const Outcome& run : runs) {
        seconds.push_back(run.seconds);
        cpu.push_back(run.cpuSeconds);
        peak.push_back(static_cast<double>(run.peakKilobytes) / 1024.0);
        medians.ok = medians.ok && run.ok;
    }
    medians.seconds = median(seconds);
    medians.cpuSeconds = median(cpu);
    medians.peakMegabytes = median(peak);
    return medians;
}

enum class Mode { floors, peers, ours };

struct Paths {
    std::string folder;
    std::string bin;  // where the programs and the floors are
};

Case transferCase(const char* title, std::string input, const char* inputLibrary, std::string output,
                  const char* outputLibrary, std::int32_t textCodePage) {
    Case c;
    c.title = title;
    c.input = std::move(input);
    c.inputLibrary = inputLibrary;
    c.output = std::move(output);
    c.outputLibrary = outputLibrary;
    c.textCodePage = textCodePage;
    return c;
}

// A transfer of the table into a text in the code page, beside read_and_format and pgdbf.
Case tableToText(const Paths& paths, const char* title, const std::string& table, std::int32_t codePage,
                 const std::string& name) {
    Case c = transferCase(title, table, kDriver, paths.folder + "/" + name + ".txt", "", codePage);
    c.floorOutput = paths.folder + "/floor_" + name + ".txt";
    c.floor = {paths.bin + "/floor_read_and_format", table, c.floorOutput};
    if (codePage == kCodePageUtf8)
        c.floor.emplace_back("utf8");
    c.peer = {"pgdbf", "-P", table};
    c.peerOutput = paths.folder + "/peers/" + name + ".sql";
    return c;
}

// A transfer of a text in the code page into a new table, or into an empty one of the benchmark's
// fields, beside parse_and_store and ogr2ogr.
Case textToTable(const Paths& paths, const char* title, const std::string& text, std::int32_t codePage,
                 const std::string& name, bool typed) {
    Case c = transferCase(title, text, "", paths.folder + "/" + name + ".dbf", kDriver, codePage);
    c.floorOutput = paths.folder + "/floor_" + name + ".dbf";
    c.floor = {paths.bin + "/floor_parse_and_store", text, c.floorOutput, codePage == kCodePageUtf8 ? "utf8" : "ansi",
               typed ? "typed" : "new"};
    c.peer = {"ogr2ogr",    "-f", "ESRI Shapefile", "-oo", "HEADERS=NO", paths.folder + "/peers/" + name + ".dbf",
              "CSV:" + text};
    // A text's dates go into a date field through the Date Format dialog.
    if (typed) {
        c.answers = std::string(kDateDialogAnswer) + kSuccessAnswer;
        c.emptyTable = true;
    }
    return c;
}

std::vector<Case> casesOf(const Paths& paths, const std::string& table) {
    const std::string ansi = paths.folder + "/text_ansi.txt";
    const std::string utf8 = paths.folder + "/text_utf8.txt";
    std::vector<Case> cases;
    cases.push_back(tableToText(paths, "table to ANSI text", table, kCodePageWindowsAnsi, "text_ansi"));
    cases.push_back(tableToText(paths, "table to UTF-8 text", table, kCodePageUtf8, "text_utf8"));
    cases.push_back(textToTable(paths, "ANSI text to new table", ansi, kCodePageWindowsAnsi, "new_ansi", false));
    cases.push_back(textToTable(paths, "UTF-8 text to new table", utf8, kCodePageUtf8, "new_utf8", false));
    cases.push_back(textToTable(paths, "UTF-8 text to typed table", utf8, kCodePageUtf8, "typed", true));
    Case copy =
        transferCase("table to new table", table, kDriver, paths.folder + "/copy.dbf", kDriver, kCodePageWindowsAnsi);
    copy.floorOutput = paths.folder + "/floor_copy.dbf";
    copy.floor = {paths.bin + "/floor_copy_records", table, copy.floorOutput};
    copy.peer = {"ogr2ogr", "-f", "ESRI Shapefile", paths.folder + "/peers/copy.dbf", table};
    cases.push_back(copy);
    return cases;
}

// Readies the outputs of one run: none there, or an empty table of the benchmark's fields.
void clearOutputs(const Case& c) {
    remove(c.output);
    remove(c.floorOutput);
    if (c.emptyTable) {
        writeBenchTable(c.output, 0);
        writeBenchTable(c.floorOutput, 0);
    }
}

Outcome runOurs(const Case& c) {
    return inChild(
        [&] { return transfer(c.input, c.inputLibrary, c.output, c.outputLibrary, c.textCodePage, c.answers); });
}

void printSide(const char* name, const Medians& side) {
    std::printf(" | %s %6.3f s (cpu %6.3f) %6.1f MB%s", name, side.seconds, side.cpuSeconds, side.peakMegabytes,
                side.ok ? "" : " (failed)");
}

bool runCases(const std::vector<Case>& cases, const Paths& paths, Mode mode) {
    bool allOk = true;
    for (const Case& c : cases) {
        std::vector<Outcome> ours, floors;
        const int runs = mode == Mode::floors ? kRuns : 1;
        for (int run = 0; run < runs; ++run) {
            clearOutputs(c);
            ours.push_back(runOurs(c));
            if (mode == Mode::floors)
                floors.push_back(inChild([&] { return runCommand(c.floor, ""); }));
        }
        const Medians our = mediansOf(ours);
        std::printf("  %-26s", c.title);
        printSide("quillmox", our);
        if (mode == Mode::floors) {
            const Medians floor = mediansOf(floors);
            printSide("floor", floor);
            std::printf(" | ratio %.2f (cpu %.2f)", floor.seconds > 0 ? our.seconds / floor.seconds : 0.0,
                        floor.cpuSeconds > 0 ? our.cpuSeconds / floor.cpuSeconds : 0.0);
            std::printf(" | output %016llx%s", static_cast<unsigned long long>(checksum(c.output)),
                        checksum(c.output) == checksum(c.floorOutput) ? " (the floor's too)"
                                                                      : " (the floor's differs)");
        }
        // pgdbf, which is quick, stands beside the floors too.
        const bool withPeer = mode == Mode::peers || (mode == Mode::floors && c.peer.front() == "pgdbf");
        if (withPeer && installed(c.peer.front().c_str())) {
            std::filesystem::remove_all(paths.folder + "/peers");
            std::filesystem::create_directories(paths.folder + "/peers");
            const Outcome peer = inChild([&] { return runCommand(c.peer, c.peerOutput); });
            printSide(c.peer.front().c_str(), mediansOf({peer}));
            std::printf(" ratio %.2f", peer.seconds > 0 ? our.seconds / peer.seconds : 0.0);
        }
        std::printf("\n");
        allOk = allOk && our.ok;
    }
    return allOk;
}

// A script of small conversions: each a process of its own, quillmox and pgdbf in turn.
void runScript(const Paths& paths) {
    const std::string small = paths.folder + "/small.dbf";
    const std::string text = paths.folder + "/small.txt";
    if (!writeBenchTable(small, kSmallCount))
        return;
    const bool withPgdbf = installed("pgdbf");
    std::vector<Outcome> ours, theirs;
    for (int run = 0; run < kScriptRuns; ++run) {
        std::filesystem::remove(text);
        ours.push_back(inChild([&] {
            return runCommand({paths.bin + "/quillmox", "--convert", small, text, "--separator", "comma", "--delimiter",
                               "quote", "--no-sync"},
                              "");
        }));
        if (withPgdbf)
            theirs.push_back(inChild([&] { return runCommand({"pgdbf", "-P", small}, paths.folder + "/small.sql"); }));
    }
    const Medians our = mediansOf(ours);
    std::printf("  %-26s", "script of 10-record tables");
    printSide("quillmox", our);
    if (withPgdbf) {
        const Medians their = mediansOf(theirs);
        printSide("pgdbf", their);
        std::printf(" | ratio %.2f", their.seconds > 0 ? our.seconds / their.seconds : 0.0);
    }
    std::printf(" (each of %d)\n", kScriptRuns);
}

bool round(std::uint32_t count, const Paths& paths, Mode mode, const std::string& only) {
    // First, while the disk has no large writes of the transfers still to put away.
    if (mode == Mode::floors && only.empty())
        runScript(paths);
    const std::string table = paths.folder + "/input.dbf";
    std::printf("%u records\n", count);
    if (!writeBenchTable(table, count)) {
        std::printf("cannot write %s\n", table.c_str());
        return false;
    }
    std::vector<Case> cases = casesOf(paths, table);
    std::erase_if(cases, [&](const Case& c) { return std::string(c.title).find(only) == std::string::npos; });
    // The text transfers read what the table transfers wrote.
    return runCases(cases, paths, mode);
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint32_t count =
        argc > 1 ? static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)) : kDefaultCount;
    Paths paths;
    paths.folder = argc > 2 ? argv[2] : "/tmp/transfer_bench";
    const std::string modeWord = argc > 3 ? argv[3] : "floors";
    const std::string only = argc > 4 ? argv[4] : "";
    const bool unsynced = modeWord == "unsynced";
    const Mode mode = modeWord == "ours" || unsynced ? Mode::ours : modeWord == "peers" ? Mode::peers : Mode::floors;
    // As --no-sync runs them: what the syncs of the outputs cost.
    setOutputsSynced(!unsynced);
    std::filesystem::create_directories(paths.folder);
    // The run-time libraries and the floors lie beside the benchmark; settings in a folder of its own.
    paths.bin = std::filesystem::canonical("/proc/self/exe").parent_path().string();
    setenv("FERNWICK_LIBPATH", paths.bin.c_str(), 0);
    const std::string settings = paths.folder + "/settings";
    std::filesystem::create_directories(settings);
    setenv("FERNWICK_WINDIR", settings.c_str(), 1);
    setenv("FERNWICK_UI", "script", 1);

    bool ok = round(count, paths, mode, only);
    if (mode == Mode::peers)
        ok = round(count / kFlatRoundDivisor, paths, Mode::ours, only) && ok;
    return ok ? 0 : 1;
}
