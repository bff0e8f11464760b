// Builds without the window backend: no window backend is available.
#include "platform/ui/backend.h"

std::unique_ptr<Backend> makeWindowBackend(const char* programName)
{
    return nullptr;
}
