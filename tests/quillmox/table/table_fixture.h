// Shared set-up of the table engine tests: a fresh folder, the shared string table and meter
// template, the real xBase driver found through FERNWICK_LIBPATH, and message answers from a script.
#pragma once

#include "quillmox/table/data_table.h"

#include "platform/resources/resources.h"
#include "platform/ui/script/script_session.h"
#include "resources/shared/shared_resources.h"
#include "tests/support/file_contents.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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
