// The host table the program hands the driver at load (AttachHost), kept for every later call. It is
// the driver's only way to its files and to the program's settings.
#pragma once

#include "quillmox/driver/driver_abi.h"

namespace vmq {

// The attached table, or null before AttachHost.
const DriverHost* host();

}  // namespace vmq
