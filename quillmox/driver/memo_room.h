// Room for a memo longer than the text buffer the engine hands a driver's ReadMemo: for the length of
// the call the engine names who can grow that buffer (MemoRoomScope), and the host's memoTextRoom
// asks it.
#pragma once

#include <cstdint>

#include "quillmox/driver/hook_scope.h"

// Gives a buffer of at least length + 1 bytes starting with text's bytes, or null.
using MemoRoomGrower = char* (*)(void* owner, char* text, std::uint64_t length);

class MemoRoomScope : HookScope<MemoRoomGrower> {
public:
    MemoRoomScope(MemoRoomGrower grower, void* owner);
};

// The room the current scope's grower gives; null outside a scope.
char* memoTextRoom(char* text, std::uint64_t length);
