#include "plugins/vmq/value_note.h"

namespace vmq {
namespace {
void (*noteSink)(std::int32_t) = nullptr;
}  // namespace

void noteValue(std::int32_t kind) {
    if (noteSink != nullptr) noteSink(kind);
}

void setValueNoteSink(void (*sink)(std::int32_t kind)) { noteSink = sink; }

}  // namespace vmq
