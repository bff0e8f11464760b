/*
 * Runs Python scripts for the peer tests and prepares files that the driver and other programs
 * exchange. A script goes into a scratch folder that lasts until the command has ended, and its
 * errors come back mixed into its output. The table dump opens a table through the driver and
 * writes out each value it reads.
 */
#include "tests/plugins/vmq/vmq_peer_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

std::string python(const std::string& script) { return pythonScript(script, {}); }

std::string pythonScript(const std::string& script, const std::vector<std::string>& arguments) {
    const ScratchFolder folder;
    std::string command = std::string(kDebianPython) + " " + folder.write("script.py", script);
    for (const std::string& argument : arguments)
        command += " '" + argument + "'";
    return runCommand(command + " 2>&1");
}

// The driver gets an empty file to put its header in. A failed assertion ends only this function,
// not the calling test.
void newMemoFile(const std::string& path) {
    writeFile(path, "");
    int file = ::open(path.c_str(), O_RDWR);
    ASSERT_EQ(vmq().MemoFileWriteHeader(static_cast<std::int16_t>(file), path.c_str()), 0);
    ::close(file);
}

void setNewTableCodePage(std::int32_t codePage) {
    auto set = reinterpret_cast<SetNewTableCodePageFn>(driverSymbol(kSetNewTableCodePageName));
    ASSERT_NE(set, nullptr);
    set(codePage);
}

bool dumpTexts(const std::string& path, const std::string& out) {
    TestTable table(path);
    if (table.open() != 0)
        return false;
    std::ofstream dump(out);
    dump << "FIELDS";
    for (const FieldDescriptor* field : table.descriptors())
        dump << '\t' << field->name;
    dump << '\n';
    for (std::uint32_t number = 1; number <= table.count(); ++number) {
        if (table.read(number) != 0)
            return false;
        for (const FieldDescriptor* field : table.descriptors()) {
            // A memo field's record bytes are only a reference, so its text comes from the memo
            // file.
            const std::string text = field->type == kFieldMemo ? table.getMemo(field->name) : table.get(field->name);
            dump << number << '\t' << field->name << '\t';
            static const char kHex[] = "0123456789abcdef";
            for (const char each : text) {
                // Unsigned, because a negative char would index before kHex; 0xE9 becomes "e9".
                const auto c = static_cast<unsigned char>(each);
                dump << kHex[c >> 4] << kHex[c & 15];
            }
            dump << '\n';
        }
    }
    return true;
}

MonthFirstDates::MonthFirstDates() { writeFile(settings_.file("WIN.INI"), "[intl]\niDate=0\n"); }
