// Tells the host of a value the driver changed so that it could be stored (the kValue... kinds of
// driver_abi.h); the host counts it against the record in hand.
#pragma once

#include <cstdint>

namespace vmq {

void noteValue(std::int32_t kind);
// Where the notes go: the host's noteValue once the host is attached; none before.
void setValueNoteSink(void (*sink)(std::int32_t kind));

}  // namespace vmq
