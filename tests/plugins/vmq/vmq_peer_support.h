// What the peer tests share: Debian's python3 with its dbf modules, scripts run with it, and the
// driver's texts of a whole table.
#pragma once

#include "tests/plugins/vmq/vmq_test_support.h"

#include <string>
#include <vector>

// Types of Visual FoxPro as the driver reports them: the stored letter in bits 24 to 31.
constexpr std::uint32_t kVisualFoxInteger = 0x49000002;
constexpr std::uint32_t kVisualFoxDouble = 0x42000002;
constexpr std::uint32_t kVisualFoxCurrency = 0x59000402;
constexpr std::uint32_t kVisualFoxDateTime = 0x54000001;

#define REQUIRE_PYTHON_MODULE(module)                                                                                  \
    if (!debianPythonHas(module))                                                                                      \
    GTEST_SKIP() << kDebianPython << " has no " << (module)
#define REQUIRE_COMMAND(program)                                                                                       \
    if (!commandExists(program))                                                                                       \
    GTEST_SKIP() << (program) << " is not installed"

// Runs a script with its standard output and error.
std::string python(const std::string& script);
// Runs a script with arguments (each quoted for the shell).
std::string pythonScript(const std::string& script, const std::vector<std::string>& arguments);
void newMemoFile(const std::string& path);
// The driver's SetNewTableCodePage.
void setNewTableCodePage(std::int32_t codePage);
// Every value of the table as the driver reads it, into a file: a line "FIELDS" and the field names,
// then one line per value with the record number, the field name and the text's bytes in hex, all
// separated by tabs.
bool dumpTexts(const std::string& table, const std::string& out);

// The system date order month first, for as long as it lives.
class MonthFirstDates {
public:
    MonthFirstDates();

private:
    SettingsFolder settings_;
};
