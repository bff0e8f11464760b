#include "quillmox/app/command_line_conversion.h"

#include "platform/file/descriptor_io.h"
#include "platform/file/file_system.h"
#include "platform/file/open_file.h"
#include "platform/path/path_name.h"
#include "platform/resources/resources.h"
#include "platform/ui/backend.h"
#include "quillmox/app/conversion_backend.h"
#include "quillmox/app/dry_run.h"
#include "quillmox/app/main_dialog.h"
#include "quillmox/app/program_start.h"
#include "resources/quillmox/quillmox_string_ids.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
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
    if (!statusOf(request.inputName, status))
        return refuse(programName, request.inputName, systemReasonOf(errno).c_str());
    if (!S_ISREG(status.st_mode))
        return refuse(programName, request.inputName, "not a file");
    if (statusOf(request.outputName, status)) {
        return S_ISREG(status.st_mode) || refuse(programName, request.outputName, "not a file");
    }
    if (errno != ENOENT)
        return refuse(programName, request.outputName, systemReasonOf(errno).c_str());
    const std::string folder = folderOrCurrent(folderOf(request.outputName));
    if (!statusOf(folder, status))
        return refuse(programName, request.outputName, systemReasonOf(errno).c_str());
    return S_ISDIR(status.st_mode) || refuse(programName, request.outputName, "its folder is not a folder");
}

}  // namespace

int convertFromCommandLine(const char* programName, const ConversionRequest& request) {
    if (!filesUsable(programName, request))
        return kExitUsage;
    std::optional<DryRunFiles> dryRun;
    std::vector<std::string> names{request.inputName, request.outputName};
    if (request.dryRun) {
        // The stand-ins are other files: one file under both names is told of before they are made.
        if (namesOfOneFile(request.inputName.c_str(), request.outputName.c_str())) {
            std::fprintf(stderr, "%s: %s\n", programName, resourceText(kTextNamesMustDiffer).c_str());
            return kExitUsage;
        }
        dryRun.emplace(request.inputName, request.outputName);
        if (!dryRun->ready()) {
            std::fprintf(stderr, "%s: the dry run cannot start: %s\n", programName, dryRun->error().c_str());
            return kExitCancelled;
        }
        names = {dryRun->inputName(), dryRun->outputName()};
    }
    setOutputsSynced(request.synced);
    auto backend = std::make_unique<ConversionBackend>(programName, request, dryRun ? &*dryRun : nullptr);
    const ConversionBackend& answers = *backend;
    startUserInterfaceWith(std::move(backend));
    // A conversion that fails before any record went across leaves none of the files it made: the
    // main dialog removes them as it goes.
    int code = runQuillmox(names, false);
    if (dryRun)
        std::fprintf(stderr, "%s: %s\n", programName, kDryRunEndText);
    if (answers.refusedCommandLine())
        code = kExitUsage;
    else if (code == kExitTransferDone && request.strict && answers.changedValues())
        code = kExitValuesChanged;
    return finishUserInterface(code);
}
