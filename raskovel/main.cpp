// Raskovel: converts the dictionary of a legacy data set into structure files.
#include "common/messages.h"
#include "platform/library/library.h"
#include "platform/process/program_setup.h"
#include "platform/ui/window_backend_module.h"
#include "platform/ui/window_core.h"
#include "raskovel/converter_window.h"
#include "raskovel/frame/application.h"
#include "resources/raskovel/raskovel_resources.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr const char* kProgramName = "raskovel";
constexpr const char* kConverterAppName = "Tester";
constexpr HINSTANCE kRaskovelInstance = 1;  // the program's own instance handle
constexpr const char* kControlLibraryName = "bwcc.dll";
constexpr const char* kTextNoControls = "Unable to load Borland Controls";
constexpr const char* kCaptionSystemError = "System Error";
constexpr int kExitUsage = 2;
constexpr const char* kUsageText =
    "Usage: raskovel\n"
    "       raskovel --help | --version\n"
    "\n"
    "Converts the dictionary of a legacy data set (NAME.DD1 and NAME.DD2) into one .N5X structure\n"
    "file beside each data file it names. File, Open picks the data set (NAME.DB); Help, Index\n"
    "(F1) shows the help.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

// Raskovel's application object, named "Tester"; it makes ConverterWindow its main window.
class ConverterApp : public frame::Application {
public:
    ConverterApp(HINSTANCE instance, HINSTANCE previousInstance, std::string commandLine, int showState)
        : frame::Application(kConverterAppName, instance, previousInstance, std::move(commandLine), showState) {}

protected:
    void initMainWindow() override { setMainWindow(std::make_unique<ConverterWindow>(*this)); }
};

std::string commandLineOf(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        line += (i > 1 ? " " : "") + std::string(argv[i]);
    }
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    useUserLocale();
    failWritesPastTheSizeLimit();
    if (argc == 2 && std::string(argv[1]) == "--help")
        return printed(kUsageText);
    if (argc == 2 && std::string(argv[1]) == "--version") {
        return printed(std::string("raskovel (Fernwick) ") + FERNWICK_VERSION + "\n");
    }
    if (argc > 1 && std::string(argv[1]).rfind("--", 0) == 0) {
        std::fprintf(stderr, "raskovel: unknown option %s\nTry 'raskovel --help' for more information.\n", argv[1]);
        return kExitUsage;
    }
    startUserInterface(kProgramName, loadWindowBackend);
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
