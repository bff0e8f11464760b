// Appending records into a table that keeps a structural compound index, beside appending them into
// the same table without it: `quillmox --convert` of a CSV file of COUNT records (default 100,000)
// into mkcdx's big table (100,000 records, three tags: a character key, a numeric key, and a date and
// a character field joined), and into a copy of it whose header claims no index and which has none.
// Each run starts from fresh copies; runs are interleaved (with, without, ...), five of each, and
// the medians printed with their ratio, the processor times and peak memories. cdxcheck then checks
// the last table with its index.
//
//   index_bench [COUNT [FOLDER]]
//
// mkcdx and cdxcheck are another xBase driver's maker and reader of such tables: FERNWICK_CDX_TOOLS
// names their folder (else the one found when the tree was configured).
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
#include <string>
#include <vector>

namespace {

constexpr int kDefaultCount = 100000;
constexpr int kRuns = 5;
constexpr std::size_t kTableFlagsOffset = 28;  // the header byte that claims a production index

struct Outcome {
    double seconds = 0;
    double cpuSeconds = 0;
    long peakKilobytes = 0;
    bool ok = false;
};

// Runs a program with its output nowhere; its wall and processor time, peak memory and success.
Outcome run(const std::vector<std::string>& words) {
    std::fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        argv.reserve(words.size() + 1);
        for (const std::string& word : words)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen("/dev/null", "w", stderr) == nullptr)
            _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    Outcome outcome;
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    auto secondsOf = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    outcome.cpuSeconds = secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
    outcome.peakKilobytes = usage.ru_maxrss;
    outcome.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return outcome;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The table without its index: the same bytes, but for the header byte that claims it.
void copyWithoutIndex(const std::string& from, const std::string& to) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    std::fstream file(to, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(kTableFlagsOffset);
    file.put(0);
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : kDefaultCount;
    const std::string folder = argc > 2 ? argv[2] : "/tmp/index_bench";
    const char* given = std::getenv("FERNWICK_CDX_TOOLS");
    const std::string tools = given != nullptr && *given != 0 ? given : INDEX_BENCH_CDX_TOOLS;
    const std::string quillmox = INDEX_BENCH_QUILLMOX;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder + "/made");
    if (!run({tools + "/mkcdx", folder + "/made"}).ok) {
        std::fprintf(stderr, "index_bench: mkcdx cannot run from '%s'; set FERNWICK_CDX_TOOLS to its folder\n",
                     tools.c_str());
        return 2;
    }
    // New records whose keys fall all over each tag, as a CSV file.
    {
        std::ofstream csv(folder + "/new.csv");
        csv << "CODE,QTY,DAY\n";
        char line[64];
        for (int n = 1; n <= count; ++n) {
            std::snprintf(line, sizeof line, "N%07lld,%d,%02d/%02d/%04d\n", n * 104729LL % 9999991, n * 31 % 9000,
                          1 + n % 12, 1 + n % 28, 1990 + n % 40);
            csv << line;
        }
    }
    setenv("FERNWICK_WINDIR", folder.c_str(), 1);
    std::ofstream(folder + "/WIN.INI") << "[intl]\r\niDate=0\r\n";
    std::vector<double> with, without, withCpu, withoutCpu;
    long withPeak = 0, withoutPeak = 0;
    for (int round = 0; round < kRuns; ++round) {
        for (const bool indexed : {true, false}) {
            const std::string table = folder + (indexed ? "/indexed" : "/plain");
            if (indexed) {
                std::filesystem::copy_file(folder + "/made/big.dbf", table + ".dbf",
                                           std::filesystem::copy_options::overwrite_existing);
                std::filesystem::copy_file(folder + "/made/big.cdx", table + ".cdx",
                                           std::filesystem::copy_options::overwrite_existing);
            } else {
                copyWithoutIndex(folder + "/made/big.dbf", table + ".dbf");
            }
            const Outcome outcome = run({quillmox, "--convert", folder + "/new.csv", table + ".dbf", "--append",
                                         "--header", "--date-order", "mdy"});
            if (!outcome.ok) {
                std::fprintf(stderr, "index_bench: the append into %s.dbf failed\n", table.c_str());
                return 1;
            }
            (indexed ? with : without).push_back(outcome.seconds);
            (indexed ? withCpu : withoutCpu).push_back(outcome.cpuSeconds);
            long& peak = indexed ? withPeak : withoutPeak;
            peak = std::max(peak, outcome.peakKilobytes);
        }
    }
    std::printf("appending %d records into the 100,000-record table, medians of %d interleaved runs\n", count, kRuns);
    std::printf("  with its index    %.3f s (processor %.3f s, peak %ld KB)\n", median(with), median(withCpu),
                withPeak);
    std::printf("  without its index %.3f s (processor %.3f s, peak %ld KB)\n", median(without), median(withoutCpu),
                withoutPeak);
    std::printf("  ratio             %.2f (processor %.2f)\n", median(with) / median(without),
                median(withCpu) / median(withoutCpu));
    const Outcome checked = run({tools + "/cdxcheck", folder + "/indexed"});
    std::printf("  cdxcheck          %s\n", checked.ok ? "OK" : "FAULTS");
    return checked.ok ? 0 : 1;
}
