#include "quillmox/driver/value_notes.h"

namespace {

Hook<ValueNoteSink> currentSink;

}  // namespace

void noteValueChange(std::int32_t kind) {
    if (currentSink.function != nullptr)
        currentSink.function(currentSink.context, kind);
}

ValueNoteScope::ValueNoteScope(ValueNoteSink sink, void* context) : HookScope(currentSink, sink, context) {}
