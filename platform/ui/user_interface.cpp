// Choosing the backend at start, the active backend, and the end of the program's interface.
#include "platform/ui/script/script_backend.h"
#include "platform/ui/window_store.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kNoInterfaceExitCode = 2;

std::unique_ptr<Backend>& backendSlot() {
    static std::unique_ptr<Backend> backend;
    return backend;
}

bool environmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

Backend& activeBackend() {
    std::unique_ptr<Backend>& backend = backendSlot();
    if (!backend) {
        backend = makeScriptSessionBackend("", "test");
    }
    return *backend;
}

void replaceBackend(std::unique_ptr<Backend> backend) { backendSlot() = std::move(backend); }

void closeAllWindows() {
    for (HWND window : topLevelWindows()) {
        DestroyWindow(window);
    }
    clearMessageQueue();
    SetFocus(0);
}

void startUserInterface(const char* programName, WindowBackendMaker makeWindowBackend) {
    registerBuiltInClasses();
    const char* ui = std::getenv("FERNWICK_UI");
    std::unique_ptr<Backend> backend;
    if (environmentSet("FERNWICK_SCRIPT") || (ui != nullptr && std::strcmp(ui, "script") == 0)) {
        backend = makeScriptBackend(programName);
    } else if (makeWindowBackend != nullptr && (environmentSet("DISPLAY") || environmentSet("WAYLAND_DISPLAY"))) {
        backend = makeWindowBackend(programName);
    }
    if (!backend) {
        std::fprintf(stderr,
                     "%s: no display to show windows on and no scenario script to run.\n"
                     "Run it in a desktop session, or set FERNWICK_SCRIPT to a scenario script.\n",
                     programName);
        std::exit(kNoInterfaceExitCode);
    }
    replaceBackend(std::move(backend));
}

void startUserInterfaceWith(std::unique_ptr<Backend> backend) {
    registerBuiltInClasses();
    replaceBackend(std::move(backend));
}

int finishUserInterface(int exitCode) {
    activeBackend().programEnded(exitCode);
    replaceBackend(nullptr);
    return exitCode;
}
