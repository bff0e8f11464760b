// Appends COUNT records of 8 fields to a new table through DataTable over the xBase driver, reads
// them all back, and prints records per second of each phase and the peak memory of the process.
// Both phases run as a transfer run does: the table's files held, the settings read once.
//
//   table_bench [COUNT [FOLDER]]     (default 1000000 records, in /tmp)
#include "quillmox/driver/driver_host.h"
#include "quillmox/table/data_table.h"

#include "platform/resources/resources.h"
#include "resources/shared/shared_resources.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr unsigned long kDefaultCount = 1000000;

FieldDescriptor field(const char* name, std::uint32_t type, std::uint16_t length, std::uint8_t decimals = 0) {
    FieldDescriptor descriptor{};
    descriptor.name = const_cast<char*>(name);
    descriptor.picture = const_cast<char*>("");
    descriptor.type = type;
    descriptor.length = length;
    descriptor.decimals = decimals;
    return descriptor;
}

const FieldDescriptor kFields[] = {
    field("ID", kFieldNumeric, 8),         field("NAME", kFieldCharacter, 30), field("CITY", kFieldCharacter, 20),
    field("AMOUNT", kFieldNumeric, 12, 2), field("RATE", kFieldNumeric, 8, 3), field("BORN", kFieldDate, 8),
    field("ACTIVE", kFieldCharacter, 1),   field("CODE", kFieldCharacter, 6),
};

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
    const unsigned long count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : kDefaultCount;
    const std::string folder = argc > 2 ? argv[2] : "/tmp";
    const std::string file = folder + "/table_bench.dbf";
    std::filesystem::remove(file);

    ResourceSet resources;
    resources.stringTables = {sharedStringTable()};
    registerResources(resources);

    const HostRunScope run;
    auto start = std::chrono::steady_clock::now();
    {
        DataTable table("VMQ.DLL", file.c_str(), false);
        for (const FieldDescriptor& f : kFields)
            table.addField(f);
        if (!table.writeHeader() || !table.readHeader() || !table.holdFiles(true))
            return 1;
        char text[32];
        for (unsigned long i = 1; i <= count; ++i) {
            std::snprintf(text, sizeof text, "%lu", i);
            table.selectField("ID");
            table.putFieldText(text);
            table.selectField("NAME");
            table.putFieldText("Some Customer Name");
            table.selectField("CITY");
            table.putFieldText("Springfield");
            std::snprintf(text, sizeof text, "%lu.%02lu", i % 100000, i % 100);
            table.selectField("AMOUNT");
            table.putFieldText(text);
            table.selectField("RATE");
            table.putFieldText("1.125");
            table.selectField("BORN");
            table.putFieldText("19931231");
            table.selectField("ACTIVE");
            table.putFieldText(i % 2 ? "T" : "F");
            table.selectField("CODE");
            table.putFieldText("AB12");
            if (!table.appendRecord())
                return 1;
        }
        if (!table.releaseFiles())
            return 1;
    }
    const double appendSeconds = seconds(start);

    start = std::chrono::steady_clock::now();
    unsigned long read = 0;
    {
        DataTable table("VMQ.DLL", file.c_str(), false);
        if (!table.holdFiles(false))
            return 1;
        std::string_view text;
        for (bool more = table.firstRecord(); more; more = table.nextRecord()) {
            table.firstField();
            do
                table.fieldText(text);
            while (table.nextField());
            ++read;
        }
    }
    const double readSeconds = seconds(start);

    std::printf("records %lu (read back %lu)\n", count, read);
    std::printf("append  %.0f records/s (%.2f s)\n", static_cast<double>(count) / appendSeconds, appendSeconds);
    std::printf("read    %.0f records/s (%.2f s)\n", static_cast<double>(read) / readSeconds, readSeconds);
    std::printf("peak memory %ld kB\n", peakKilobytes());
    std::filesystem::remove(file);
    return read == count ? 0 : 1;
}
