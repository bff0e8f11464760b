// The driver's version block: the contract's version, which the table engine requires. It belongs to
// the module alone, apart from the driver's objects, which the fuzz target links too.
#include "contract/driver_contract.h"
#include "platform/version/version_info.h"

FERNWICK_VERSION_BLOCK(kDriverContractVersion >> 16, kDriverContractVersion & 0xffff, 0, 0);
