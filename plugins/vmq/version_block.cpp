// The driver's version block: the table engine accepts drivers of version 1.6 only.
#include "platform/version/version_info.h"

FERNWICK_VERSION_BLOCK(1, 6, 0, 0);
