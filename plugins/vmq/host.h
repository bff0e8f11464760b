// The host table the program hands the driver at load (AttachHost), kept for every later call. It is
// the driver's only way to its files and to the program's settings.
#pragma once

#include "quillmox/driver/driver_abi.h"

#include <cstdint>

namespace vmq {

// The attached table, or null before AttachHost.
const DriverHost* host();
// Whether the attached host gives file versions (a host of version 2 and later).
bool hostHasFileVersion();

// Tells the host of a value the driver changed so that it could be stored (the kValue... kinds of
// driver_abi.h); the host counts it against the record in hand. Nothing is noted before the host is
// attached.
void noteValue(std::int32_t kind);

}  // namespace vmq
