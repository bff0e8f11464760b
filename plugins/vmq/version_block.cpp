// The driver's version block: the table engine accepts drivers of version 1.6 only. It belongs to the
// module alone, apart from the driver's objects, which the fuzz target links too.
#include "platform/version/version_info.h"

FERNWICK_VERSION_BLOCK(1, 6, 0, 0);
