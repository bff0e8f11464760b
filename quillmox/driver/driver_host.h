// The program's side of the host table (driver_abi.h) that every driver library gets at load: its
// file bytes through the platform's file layer (so a run's held files are read and written through
// their buffers), its key files opened by name, the case-blind lookup of companion files, profile
// values of the settings folder, the notes of changed values, the number of the run under way, and
// room for a long memo.
#pragma once

#include "quillmox/driver/driver_abi.h"
#include "quillmox/driver/hook_scope.h"

#include <cstdint>

const DriverHost* driverHost();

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

// Room for a memo longer than the text buffer the engine hands a driver's ReadMemo: for the length of
// the call the engine names who can grow that buffer (MemoRoomScope), and the host's memoTextRoom
// asks it.

// Gives a buffer of at least length + 1 bytes starting with text's bytes, or null.
using MemoRoomGrower = char* (*)(void* owner, char* text, std::uint64_t length);

class MemoRoomScope : HookScope<MemoRoomGrower> {
public:
    MemoRoomScope(MemoRoomGrower grower, void* owner);
};

// The room the current scope's grower gives; null outside a scope.
char* memoTextRoom(char* text, std::uint64_t length);
