// Collects the kinds of the value changes noted while it lives, in order.
#pragma once

#include "quillmox/driver/value_notes.h"

#include <cstdint>
#include <utility>
#include <vector>

class NotedValues {
public:
    NotedValues() : scope_(note, this) {}
    std::vector<std::int32_t> take() { return std::exchange(kinds_, {}); }

private:
    static void note(void* context, std::int32_t kind) { static_cast<NotedValues*>(context)->kinds_.push_back(kind); }
    std::vector<std::int32_t> kinds_;
    ValueNoteScope scope_;
};
