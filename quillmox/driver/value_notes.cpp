#include "quillmox/driver/value_notes.h"

namespace {

ValueNoteSink currentSink = nullptr;
void* currentContext = nullptr;

}  // namespace

void noteValueChange(std::int32_t kind) {
    if (currentSink != nullptr)
        currentSink(currentContext, kind);
}

ValueNoteScope::ValueNoteScope(ValueNoteSink sink, void* context)
    : previousSink_(currentSink), previousContext_(currentContext) {
    currentSink = sink;
    currentContext = context;
}

ValueNoteScope::~ValueNoteScope() {
    currentSink = previousSink_;
    currentContext = previousContext_;
}
