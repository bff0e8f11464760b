#include "quillmox/file_choice/new_output_files.h"

#include "platform/file/descriptor_io.h"
#include "platform/file/file_system.h"
#include "platform/path/path_name.h"

namespace {

// What a run may make beside its output, as the text side files and the xBase driver name them.
constexpr const char* kCompanionExtensions[] = {".asd", ".asf", ".dbt", ".DBT", ".fpt", ".FPT", ".cpg", ".CPG"};

}  // namespace

NewOutputFiles::NewOutputFiles(const std::string& outputName) : outputName_(outputName) {
    std::vector<std::string> names{outputName};
    const std::string stem = withoutExtension(outputName);
    for (const char* extension : kCompanionExtensions)
        names.push_back(stem + extension);
    for (const std::string& name : names)
        if (!pathExists(name))
            missing_.push_back(name);
}

void NewOutputFiles::remove() const {
    for (const std::string& name : missing_)
        removePath(name.c_str());
}
