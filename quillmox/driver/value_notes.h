// The one way the program's parts tell the run what they changed in a value (the kValue... kinds of
// contract/driver_contract.h): a driver through its host's noteValue, a text side directly. The run installs a
// sink for its length and attributes each note to the record in hand; outside a run notes are
// dropped.
#pragma once

#include <cstdint>

#include "quillmox/driver/hook_scope.h"

using ValueNoteSink = void (*)(void* context, std::int32_t kind);

// Tells the installed sink, if any, of one changed value.
void noteValueChange(std::int32_t kind);

// Installs a sink for its lifetime, and puts back the one before it when it ends.
class ValueNoteScope : HookScope<ValueNoteSink> {
public:
    ValueNoteScope(ValueNoteSink sink, void* context);
};
