// Room for a memo longer than the text buffer the engine hands a driver's ReadMemo: for the length of
// the call the engine names who can grow that buffer (MemoRoomScope), and the host's memoTextRoom
// asks it.
#pragma once

#include <cstdint>

// Gives a buffer of at least length + 1 bytes starting with text's bytes, or null.
using MemoRoomGrower = char* (*)(void* owner, char* text, std::uint64_t length);

class MemoRoomScope {
public:
    MemoRoomScope(MemoRoomGrower grower, void* owner);
    ~MemoRoomScope();
    MemoRoomScope(const MemoRoomScope&) = delete;
    MemoRoomScope& operator=(const MemoRoomScope&) = delete;

private:
    MemoRoomGrower previousGrower_;
    void* previousOwner_;
};

// The room the current scope's grower gives; null outside a scope.
char* memoTextRoom(char* text, std::uint64_t length);
