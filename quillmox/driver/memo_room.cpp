#include "quillmox/driver/memo_room.h"

namespace {
MemoRoomGrower currentGrower = nullptr;
void* currentOwner = nullptr;
}  // namespace

MemoRoomScope::MemoRoomScope(MemoRoomGrower grower, void* owner)
    : previousGrower_(currentGrower), previousOwner_(currentOwner) {
    currentGrower = grower;
    currentOwner = owner;
}

MemoRoomScope::~MemoRoomScope() {
    currentGrower = previousGrower_;
    currentOwner = previousOwner_;
}

char* memoTextRoom(char* text, std::uint64_t length) {
    return currentGrower != nullptr ? currentGrower(currentOwner, text, length) : nullptr;
}
