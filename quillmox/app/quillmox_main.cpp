// Quillmox's entry routine: the command line chooses help, the version, a conversion without
// windows, or the program in its dialogs.
#include "platform/process/program_setup.h"
#include "platform/resources/resources.h"
#include "platform/ui/window_backend_module.h"
#include "platform/ui/window_core.h"
#include "quillmox/app/command_line.h"
#include "quillmox/app/command_line_conversion.h"
#include "quillmox/app/program_start.h"
#include "resources/quillmox/quillmox_resources.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* kProgramName = "quillmox";

}  // namespace

int main(int argc, char** argv) {
    // The user's locale gives the date order when WIN.INI has none.
    useUserLocale();
    failWritesPastTheSizeLimit();

    const StartRequest start = readCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!start.error.empty()) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kProgramName, start.error.c_str(),
                     kProgramName);
        return kExitUsage;
    }
    switch (start.kind) {
    case StartKind::Help: return printed(usageText(kProgramName));
    case StartKind::Version: return printed(std::string(kProgramName) + " (Fernwick) " + FERNWICK_VERSION + "\n");
    case StartKind::Convert:
        registerResources(quillmoxResources());
        return convertFromCommandLine(kProgramName, start.conversion);
    case StartKind::Windows: break;
    }
    registerResources(quillmoxResources());
    startUserInterface(kProgramName, loadWindowBackend);
    return finishUserInterface(runQuillmox(start.names, true));
}
