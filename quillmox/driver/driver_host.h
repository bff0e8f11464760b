// The program's side of the host table (contract/driver_contract.h) that every driver library gets
// at load: its file bytes through the platform's file layer (so a run's held files are read and
// written through their buffers), its key files opened by name, the case-blind lookup of companion
// files, profile values of the settings folder, the notes of changed values, the number of the run
// under way, and room for a long memo.
#pragma once

#include "contract/driver_contract.h"

#include <cstdint>
#include <set>
#include <string>

const DriverHost* driverHost();

// Who can grow the text buffer a ReadMemo fills: grow gives a buffer of at least length + 1 bytes
// starting with text's bytes, or null.
struct MemoRoom {
    char* (*grow)(void* owner, char* text, std::uint64_t length) = nullptr;
    void* owner = nullptr;
};

// What the program keeps for one loaded driver library, handed to it with the host table: every host
// call the driver makes comes back with it.
struct DriverContext {
    // The room of the ReadMemo under way; none outside one.
    MemoRoom memoRoom;
    // The functions the library was found to lack, each told once while it is loaded.
    std::set<std::string> missingTold;
};

// Marks one transfer run for its lifetime: the host's runNumber gives the same new number while it
// lasts, and 0 again after it.
class HostRunScope {
public:
    HostRunScope();
    ~HostRunScope();
    HostRunScope(const HostRunScope&) = delete;
    HostRunScope& operator=(const HostRunScope&) = delete;

private:
    std::uint64_t previous_;
};
