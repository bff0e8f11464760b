// The fixture of the text-table and driver-registry tests: a fresh folder that is also the settings
// directory, the program's resources, and a script session that answers message boxes and collects
// the transcript.
#pragma once

#include "common/messages.h"
#include "platform/ui/script/script_session.h"
#include "resources/quillmox/quillmox_resources.h"
#include "tests/quillmox/quillmox_program.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <string>

class QuillmoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerResources(quillmoxResources());
        programInstance = kTestProgramInstance;
        startScriptSession("");
    }
    void TearDown() override { endScriptSession(); }

    // Restarts the session with a script, for code that shows messages.
    void script(const std::string& lines) {
        endScriptSession();
        startScriptSession(lines);
    }
    std::string path(const std::string& name) const { return folder_.file(name); }
    std::string write(const std::string& name, const std::string& content) const {
        return folder_.write(name, content);
    }
    std::string read(const std::string& name) const { return folder_.read(name); }

    SettingsFolder folder_;
};

// The transcript line of "Cannot Open File: %s." for a name.
inline std::string cannotOpenLine(const std::string& name) {
    return "message 0x1040 \"Quillmox\" \"Cannot Open File: " + name + ".\" -> OK\n";
}
