// Shared set-up of the table engine tests: a fresh folder, the shared string table and meter
// template, the real xBase driver found through FERNWICK_LIBPATH, and message answers from a script.
#pragma once

#include "quillmox/table/data_table.h"

#include "platform/file/write_fault.h"
#include "platform/resources/resources.h"
#include "platform/ui/script/script_session.h"
#include "resources/shared/shared_resources.h"
#include "tests/support/child_process.h"
#include "tests/support/file_contents.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

constexpr const char* kDriverName = "VMQ.DLL";

class TableTest : public ::testing::Test {
protected:
    void SetUp() override {
        resources_.stringTables = {sharedStringTable()};
        resources_.dialogs = {&meterDialogTemplate()};
        registerResources(resources_);
        setenv("FERNWICK_LIBPATH", DRIVER_DIR, 1);
    }
    void TearDown() override { endScriptSession(); }

    std::string path(const std::string& name) const { return folder_.file(name); }

    static std::string answers(int count) {
        std::string script;
        for (int i = 0; i < count; ++i)
            script += "answer OK\n";
        return script;
    }

    // Empties the table named (opened with its key files when keyed) in a child, stopped inside its nth
    // write with none, a few or all of that write's bytes on disk, for nth = 1, 2, ... until the
    // emptying ends before its nth write, which must be a success. The files are set back to what
    // they held before each stop, and check is given each stop's context ("write N, P bytes") to
    // look at what it left. The number of writes it was stopped in.
    static std::uint64_t eraseStoppedInsideEachWrite(const std::string& name, bool keyed,
                                                     const std::vector<std::string>& files,
                                                     const std::function<void(const std::string& context)>& check) {
        std::vector<std::string> before;
        before.reserve(files.size());
        for (const std::string& held : files)
            before.push_back(readFile(held));
        std::uint64_t stopped = 0;
        for (std::uint64_t nth = 1;; ++nth) {
            int code = 0;
            for (const std::uint64_t part : {std::uint64_t{0}, std::uint64_t{5}, UINT64_MAX}) {
                for (std::size_t i = 0; i < files.size(); ++i)
                    writeFile(files[i], before[i]);
                code = exitOfChild([&] {
                    startScriptSession("");
                    DataTable table(kDriverName, name.c_str(), keyed);
                    armWriteFault(nth, WriteFaultAction::Stop, 0, part);
                    const bool erased = table.eraseAllRecords();
                    disarmWriteFault();
                    return erased ? 0 : 1;
                });
                if (code != kWriteFaultExitCode)
                    break;
                check("write " + std::to_string(nth) + ", " + std::to_string(part) + " bytes");
            }
            if (code != kWriteFaultExitCode) {
                EXPECT_EQ(code, 0) << "write " << nth;
                return stopped;
            }
            ++stopped;
        }
    }

    static FieldDescriptor field(const char* name, std::uint32_t type, std::uint16_t length, std::uint8_t decimals = 0,
                                 std::uint16_t keyFlag = 0) {
        FieldDescriptor descriptor{};
        descriptor.name = const_cast<char*>(name);
        descriptor.type = type;
        descriptor.picture = const_cast<char*>("");
        descriptor.length = length;
        descriptor.decimals = decimals;
        descriptor.keyFlag = keyFlag;
        return descriptor;
    }

    // Gives a new table its fields, as the transfer job does: add, write and read the header.
    static void structure(DataTable& table, std::initializer_list<FieldDescriptor> fields) {
        for (const FieldDescriptor& f : fields)
            ASSERT_TRUE(table.addField(f));
        ASSERT_TRUE(table.writeHeader());
        ASSERT_TRUE(table.readHeader());
    }

    static bool put(DataTable& table, const char* name, const char* text) {
        return table.selectField(name) && table.putFieldText(text);
    }
    static std::string get(DataTable& table, const char* name) {
        if (!table.selectField(name))
            return "<no field>";
        std::string text(table.fieldTextSize(), '\0');
        if (!table.getFieldText(text.data()))
            return "<no text>";
        return text.c_str();
    }

    ResourceSet resources_;
    ScratchFolder folder_;
};
