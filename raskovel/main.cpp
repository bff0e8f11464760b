// Raskovel: converts the dictionary of a legacy data set into structure files.
#include "common/messages.h"
#include "platform/library/library.h"
#include "platform/ui/window_core.h"
#include "raskovel/converter_app.h"
#include "resources/raskovel/raskovel_resources.h"

#include <string>

namespace {

constexpr const char* kProgramName = "raskovel";
constexpr HINSTANCE kRaskovelInstance = 1;  // the program's own instance handle
constexpr const char* kControlLibraryName = "bwcc.dll";
constexpr const char* kTextNoControls = "Unable to load Borland Controls";
constexpr const char* kCaptionSystemError = "System Error";

std::string commandLineOf(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        line += (i > 1 ? " " : "") + std::string(argv[i]);
    }
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    startUserInterface(kProgramName);
    registerResources(raskovelResources());

    const HINSTANCE controls = LoadLibrary(kControlLibraryName);
    const bool controlsLoaded = controls >= kFirstLibraryHandle;
    if (!controlsLoaded) {
        MessageBox(0, kTextNoControls, kCaptionSystemError, MB_ICONSTOP | MB_OK);
    }
    programInstance = kRaskovelInstance;

    int status = 0;
    {
        ConverterApp application(programInstance, 0, commandLineOf(argc, argv), SW_SHOWNORMAL);
        status = application.run();
    }
    if (controlsLoaded) {
        FreeLibrary(controls);
    }
    return finishUserInterface(status);
}
