// A small run-time library for the loader and version tests; its defines choose what it carries.
#include "platform/version/version_info.h"

#ifdef VERSION_MAJOR
FERNWICK_VERSION_BLOCK(VERSION_MAJOR, VERSION_MINOR, VERSION_BUILD, VERSION_REVISION);
#endif

namespace {
int libMainCalls = 0;
HINSTANCE libMainHandle = 0;
}  // namespace

extern "C" {
#ifdef LIBMAIN_RESULT
int LibMain(HINSTANCE self) {
    ++libMainCalls;
    libMainHandle = self;
    return LIBMAIN_RESULT;
}
#endif
int libMainCallCount() { return libMainCalls; }
int libMainSelf() { return libMainHandle; }
int probeId() { return PROBE_ID; }
}
