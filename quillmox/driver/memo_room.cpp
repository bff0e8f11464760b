#include "quillmox/driver/memo_room.h"

namespace {
Hook<MemoRoomGrower> currentGrower;
}  // namespace

MemoRoomScope::MemoRoomScope(MemoRoomGrower grower, void* owner) : HookScope(currentGrower, grower, owner) {}

char* memoTextRoom(char* text, std::uint64_t length) {
    return currentGrower.function != nullptr ? currentGrower.function(currentGrower.context, text, length) : nullptr;
}
