// Tells the host of a value the driver changed so that it could be stored (the kValue... kinds of
// driver_abi.h); the host counts it against the record in hand.
#pragma once

#include <cstdint>

namespace vmq {

// Nothing is noted before the host is attached.
void noteValue(std::int32_t kind);

}  // namespace vmq
