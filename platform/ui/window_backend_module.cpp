#include "platform/ui/window_backend_module.h"

#include "platform/library/library.h"

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kNoInterfaceExitCode = 2;

[[noreturn]] void cannotLoad(const char* programName, const char* reason) {
    std::fprintf(stderr, "%s: the window backend %s cannot be loaded: %s.\n", programName, kWindowBackendLibrary,
                 reason);
    std::exit(kNoInterfaceExitCode);
}

}  // namespace

std::unique_ptr<Backend> loadWindowBackend(const char* programName) {
    const HINSTANCE library = LoadLibrary(kWindowBackendLibrary);
    if (library < kFirstLibraryHandle)
        cannotLoad(programName, library == kLoadFileNotFound
                                    ? "no such file beside the program or in its library folder"
                                    : "it is no loadable library");
    const auto make = reinterpret_cast<MakeWindowBackendFn>(GetProcAddress(library, kMakeWindowBackendName));
    if (make == nullptr)
        cannotLoad(programName, "it has no window backend in it");
    return std::unique_ptr<Backend>(make(programName));
}
