// Shared set-up of the transfer tests: a fresh folder, Quillmox's resources, the control and meter
// libraries and the xBase driver found through FERNWICK_LIBPATH, dialogs and messages answered by a
// script, and readers for what a transfer wrote (bytes, records through the driver and through
// Debian's dbfread).
#pragma once

#include "common/messages.h"
#include "platform/library/library.h"
#include "platform/ui/script/script_session.h"
#include "platform/ui/window_core.h"
#include "plugins/vmq/type_flags.h"
#include "quillmox/table/data_table.h"
#include "quillmox/transfer/date_conversion.h"
#include "quillmox/transfer/transfer_job.h"
#include "resources/quillmox/quillmox_resources.h"
#include "tests/quillmox/quillmox_program.h"
#include "tests/support/file_contents.h"
#include "tests/support/peer_command.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/script_lines.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

constexpr const char* kDriver = "VMQ.DLL";
constexpr std::uint32_t kCharacter = kFieldCharacter;
// How the xBase driver reports a logical field, and a numeric one with its decimals.
constexpr std::uint32_t kLogical = vmq::kFieldLogical;
constexpr std::uint32_t numericType(std::uint8_t decimals) { return vmq::numericFlags(decimals); }

using Rows = std::vector<std::vector<std::string>>;

// A peer's printed records: one line each, the values separated by "|".
inline Rows rowsOf(const std::string& printed) {
    Rows rows;
    for (std::size_t start = 0, end; (end = printed.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = printed.substr(start, end - start);
        std::vector<std::string> row;
        std::size_t at = 0;
        for (std::size_t bar; (bar = line.find('|', at)) != std::string::npos; at = bar + 1)
            row.push_back(line.substr(at, bar - at));
        row.push_back(line.substr(at));
        rows.push_back(row);
    }
    return rows;
}

struct FieldShape {
    const char* name;
    std::uint32_t type;
    std::uint16_t length;
    std::uint8_t decimals = 0;
};

// What another program does while a run goes on: a window of the test's own takes a message posted
// before the run, which the meter's first step lets through, and does it then. The run's result,
// with what it showed in transcript.
inline std::function<void()> otherProgram;

inline bool runWhileAnotherProgramActs(TransferJob& job, const std::string& answers, std::string& transcript) {
    WNDCLASS acting{"OtherProgram",
                    [](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
                        if (m == WM_USER)
                            otherProgram();
                        return DefWindowProc(w, m, wp, lp);
                    },
                    ClassKind::Static, 0};
    RegisterClass(&acting);
    startScriptSession(answers);
    const HWND window = CreateWindow("OtherProgram", "", 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
    PostMessage(window, WM_USER, 0, 0);
    const bool done = runTransfer(job, 0);
    transcript = takeTranscript();
    DestroyWindow(window);
    endScriptSession();
    UnregisterClass("OtherProgram", 0);
    return done;
}

class TransferTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("FERNWICK_LIBPATH", FERNWICK_TEST_LIBDIR, 1);
        settings_.emplace();
        program_.emplace();
    }
    static void TearDownTestSuite() {
        program_.reset();
        settings_.reset();
    }
    void TearDown() override { endScriptSession(); }

    std::string path(const std::string& name) const { return folder_.file(name); }

    // Sets the date order (its button) and century through the Date Format dialog.
    static void chooseDateFormat(int button, int century) {
        startScriptSession(click(button) + type(kCenturyBox, std::to_string(century)) + click(IDOK));
        DialogBox(programInstance, kDateFormatTemplate, 0, DateFormatDialog);
        endScriptSession();
    }

    // A new xBase table with these fields and records (one text per field, in field order).
    void makeTable(const std::string& name, const std::vector<FieldShape>& fields, const Rows& rows) {
        {
            DataTable structure(kDriver, path(name).c_str(), false);
            for (const FieldShape& shape : fields) {
                FieldDescriptor descriptor{};
                descriptor.name = const_cast<char*>(shape.name);
                descriptor.picture = const_cast<char*>("");
                descriptor.type = shape.type;
                descriptor.length = shape.length;
                descriptor.decimals = shape.decimals;
                ASSERT_TRUE(structure.addField(descriptor));
            }
            ASSERT_TRUE(structure.writeHeader());
        }
        // Opened again on the new header, as the job does, so that memo fields have their file.
        DataTable table(kDriver, path(name).c_str(), false);
        for (const auto& row : rows) {
            table.blankRecord();
            for (std::size_t i = 0; i < row.size(); ++i)
                ASSERT_TRUE(table.selectField(fields[i].name) && table.putFieldText(row[i].c_str()));
            ASSERT_TRUE(table.appendRecord());
        }
    }

    // Every record of a table as its fields' texts, through the driver.
    Rows tableRows(const std::string& name) {
        DataTable table(kDriver, path(name).c_str(), false);
        Rows rows;
        for (bool more = table.firstRecord(); more; more = table.nextRecord()) {
            std::vector<std::string> row;
            for (bool field = table.firstField(); field; field = table.nextField()) {
                std::string text(table.fieldTextSize(), '\0');
                table.getFieldText(text.data());
                row.emplace_back(text.c_str());
            }
            rows.push_back(row);
        }
        return rows;
    }

    // The field names of a table, in order.
    std::vector<std::string> tableFieldNames(const std::string& name) {
        DataTable table(kDriver, path(name).c_str(), false);
        std::vector<std::string> names;
        std::vector<char> buffer(static_cast<std::size_t>(table.maxFieldNameLength()) + 1);
        for (bool more = table.firstField(); more; more = table.nextField()) {
            table.fieldName(buffer.data());
            names.emplace_back(buffer.data());
        }
        return names;
    }

    static bool haveDbfread() { return debianPythonHas("dbfread"); }

    // Every record as dbfread reads it: each value as Python's str, None as the empty text.
    Rows dbfreadRows(const std::string& name) {
        const std::string command = std::string(kDebianPython) +
                                    " -c \"import dbfread,sys\n"
                                    "for r in dbfread.DBF(sys.argv[1], char_decode_errors='replace'):\n"
                                    "    print('|'.join('' if v is None else str(v) for v in r.values()))\" '" +
                                    path(name) + "' 2>&1";
        return rowsOf(runCommand(command));
    }

    // Runs the transfer with the user's answers as script lines; the transcript in transcript_.
    bool run(TransferJob& job, const std::string& answers) {
        startScriptSession(answers);
        bool done = runTransfer(job, 0);
        transcript_ = takeTranscript();
        endScriptSession();
        return done;
    }

    static AsciiOptions delimited(char separator, char delimiter, bool characterFieldsOnly = false) {
        AsciiOptions options;
        options.layout = kLayoutDelimited;
        options.separator = separator;
        options.delimiter = delimiter;
        options.characterFieldsOnly = characterFieldsOnly ? 1 : 0;
        return options;
    }
    static AsciiOptions fixedLength() {
        AsciiOptions options;
        options.layout = kLayoutFixedLength;
        return options;
    }

    // Links every output field to the input field of the same name, as the Match Fields dialog does.
    static void linkSameNames(TransferJob& job) {
        for (const std::string& name : job.output().fieldNames())
            job.addLink(name.c_str(), name.c_str(), LinkKind::InputField);
    }

    static inline std::optional<SettingsFolder> settings_;
    static inline std::optional<QuillmoxProgram> program_;
    ScratchFolder folder_;
    std::string transcript_;
};

constexpr const char* kSuccessLine = "message 0x1040 \"Quillmox\" \"Reconfigure Successful\" -> OK\n";
constexpr const char* kEraseQuestion = "\"Fernwick For Windows!\" \"Delete Existing Records in Output File ?\"";
