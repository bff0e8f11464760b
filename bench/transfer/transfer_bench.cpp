// The three transfers of a generated 8-field xBase table, each through the real job and run loop
// (script backend, meter on), timed side by side with a peer doing the same conversion on the same
// files: the table to delimited text beside Debian's `pgdbf -P` (a plain dump, the fastest peer),
// that text back to a new table and the table to a new table beside Debian's ogr2ogr. Each side runs
// in a child process of its own, so that its peak memory is its own. A second round at a tenth of
// the records shows whether the peak memory is flat in the record count.
//
//   transfer_bench [COUNT [FOLDER [ours]]]     (default 1000000 records, in /tmp/transfer_bench;
//                                              "ours": without the peers and the second round)
#include "bench_table.h"

#include "common/messages.h"
#include "platform/library/library.h"
#include "platform/ui/script/script_session.h"
#include "quillmox/transfer/transfer_job.h"
#include "resources/quillmox/quillmox_resources.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kDefaultCount = 1000000;
constexpr const char* kDriver = "VMQ.DLL";
constexpr int kFlatRoundDivisor = 10;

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

// Runs a peer, its standard output into the file named, or nowhere.
int runCommand(const std::vector<std::string>& words, const std::string& output) {
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    int quiet = output.empty() ? open("/dev/null", O_WRONLY) : open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(quiet, STDOUT_FILENO);
    execvp(argv[0], argv.data());
    return 127;
}

// One transfer through TransferJob and runTransfer: every output field linked to the input field
// in the same place, the Date Format dialog and the success message answered. Never inlined, so
// that a profiler can count it alone (bench/README.md).
[[gnu::noinline]] int transfer(const std::string& input, const char* inputLibrary, const std::string& output,
                               const char* outputLibrary, const std::string& answers) {
    registerResources(quillmoxResources());
    programInstance = 1;
    HINSTANCE controls = LoadLibrary("Bwcc.DLL");
    startScriptSession(answers, "quillmox");
    AsciiOptions text;
    text.separator = ',';
    text.delimiter = '"';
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
    const char* title;
    std::string input;
    const char* inputLibrary;
    std::string output;
    const char* outputLibrary;
    std::vector<std::string> peer;  // the peer's words
    std::string peerOutput;         // where the peer's standard output goes ("": nowhere)
    std::string answers = "answer OK\n";
};

void remove(const std::string& file) {
    std::filesystem::path path(file);
    for (const char* extension : {".dbf", ".shp", ".shx", ".prj", ".cpg", ".dbt", ".csv", ".txt", ".sql"})
        std::filesystem::remove(path.replace_extension(extension));
}

bool round(std::uint32_t count, const std::string& folder, bool withPeers) {
    const std::string table = folder + "/input.dbf";
    std::printf("%u records\n", count);
    if (!writeBenchTable(table, count)) {
        std::printf("cannot write %s\n", table.c_str());
        return false;
    }
    const std::string text = folder + "/text.txt";
    const std::string back = folder + "/back.dbf";
    const std::string copy = folder + "/copy.dbf";
    const std::string peers = folder + "/peers";
    std::filesystem::create_directories(peers);
    const std::vector<Case> cases = {
        {"table to delimited text", table, kDriver, text, "", {"pgdbf", "-P", table}, peers + "/text.sql"},
        {"delimited text to new table",
         text,
         "",
         back,
         kDriver,
         {"ogr2ogr", "-f", "ESRI Shapefile", "-oo", "HEADERS=NO", peers + "/back.dbf", "CSV:" + text},
         ""},
        {"table to new table",
         table,
         kDriver,
         copy,
         kDriver,
         {"ogr2ogr", "-f", "ESRI Shapefile", peers + "/copy.dbf", table},
         ""},
    };
    bool allOk = true;
    for (const Case& c : cases) {
        remove(c.output);
        remove(peers + "/" + std::filesystem::path(c.output).filename().string());
        Outcome ours = inChild([&] { return transfer(c.input, c.inputLibrary, c.output, c.outputLibrary, c.answers); });
        Outcome theirs;
        if (withPeers)
            theirs = inChild([&] { return runCommand(c.peer, c.peerOutput); });
        std::printf("  %-28s quillmox %7.2f s (cpu %.2f s) %6.1f MB%s", c.title, ours.seconds, ours.cpuSeconds,
                    static_cast<double>(ours.peakKilobytes) / 1024.0, ours.ok ? "" : " (failed)");
        if (withPeers)
            std::printf(" | %-7s %7.2f s (cpu %.2f s) %6.1f MB%s | ratio %.2f", c.peer.front().c_str(), theirs.seconds,
                        theirs.cpuSeconds, static_cast<double>(theirs.peakKilobytes) / 1024.0,
                        theirs.ok ? "" : " (failed)", theirs.seconds > 0 ? ours.seconds / theirs.seconds : 0.0);
        std::printf("\n");
        allOk = allOk && ours.ok;
    }
    return allOk;
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint32_t count =
        argc > 1 ? static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)) : kDefaultCount;
    const std::string folder = argc > 2 ? argv[2] : "/tmp/transfer_bench";
    std::filesystem::create_directories(folder);
    // The run-time libraries lie beside the benchmark; settings in a folder of its own.
    const std::string bin = std::filesystem::canonical("/proc/self/exe").parent_path().string();
    setenv("FERNWICK_LIBPATH", bin.c_str(), 0);
    const std::string settings = folder + "/settings";
    std::filesystem::create_directories(settings);
    setenv("FERNWICK_WINDIR", settings.c_str(), 1);
    setenv("FERNWICK_UI", "script", 1);

    const bool oursOnly = argc > 3 && std::string(argv[3]) == "ours";
    bool ok = round(count, folder, !oursOnly);
    if (!oursOnly)
        ok = round(count / kFlatRoundDivisor, folder, false) && ok;
    return ok ? 0 : 1;
}
