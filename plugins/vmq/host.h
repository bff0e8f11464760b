// The host table the program hands the driver at load (AttachHost), kept with the driver's context
// for every later call. It is the driver's only way to its files and to the program's settings.
#pragma once

#include "contract/driver_contract.h"

#include <cstdint>

namespace vmq {

// The attached table, or null before AttachHost.
const DriverHost* host();
// The context every call of the attached table takes.
DriverContext* hostContext();

// Tells the host of a value the driver changed so that it could be stored (the kValue... kinds of
// the contract); the host counts it against the record in hand. Nothing is noted before the host is
// attached.
void noteValue(std::int32_t kind);

}  // namespace vmq
