#include "quillmox/app/command_line_conversion.h"

#include "platform/path/path_name.h"
#include "platform/ui/backend.h"
#include "quillmox/app/conversion_backend.h"
#include "quillmox/app/program_start.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

bool refuse(const char* programName, const std::string& name, const char* reason) {
    std::fprintf(stderr, "%s: %s: %s\n", programName, name.c_str(), reason);
    return false;
}

// The input must be a file; the output a file or a new name in a folder that exists.
bool filesUsable(const char* programName, const ConversionRequest& request) {
    struct stat status {};
    if (stat(request.inputName.c_str(), &status) != 0)
        return refuse(programName, request.inputName, std::strerror(errno));
    if (!S_ISREG(status.st_mode))
        return refuse(programName, request.inputName, "not a file");
    if (stat(request.outputName.c_str(), &status) == 0) {
        return S_ISREG(status.st_mode) || refuse(programName, request.outputName, "not a file");
    }
    if (errno != ENOENT)
        return refuse(programName, request.outputName, std::strerror(errno));
    const std::string folder = folderOrCurrent(folderOf(request.outputName));
    if (stat(folder.c_str(), &status) != 0)
        return refuse(programName, request.outputName, std::strerror(errno));
    return S_ISDIR(status.st_mode) || refuse(programName, request.outputName, "its folder is not a folder");
}

}  // namespace

int convertFromCommandLine(const char* programName, const ConversionRequest& request) {
    if (!filesUsable(programName, request))
        return kExitUsage;
    auto backend = std::make_unique<ConversionBackend>(programName, request);
    const ConversionBackend& answers = *backend;
    startUserInterfaceWith(std::move(backend));
    const int code = runQuillmox({request.inputName, request.outputName}, false);
    return finishUserInterface(answers.refusedCommandLine() ? kExitUsage : code);
}
