// What the main dialog hands to the Match Fields dialog: the two chosen names, the layouts of the
// sides that are text files, and whether the output table keeps its key files up to date while
// records are appended.
#pragma once

#include "quillmox/ascii/ascii_options.h"

#include <string>

struct MatchFieldsRequest {
    std::string inputName;
    AsciiOptions& inputOptions;
    std::string outputName;
    AsciiOptions& outputOptions;
    bool maintainKeys = true;
};
