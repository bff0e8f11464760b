// The preview of ASCII File Format Options: the first records of a text as they will be read with
// the choices the dialog shows, as a grid under the field names, with the values marked that the
// run's report would count.
//
// The preview works on copies in a folder of its own: the start of the text (at most kPreviewBytes,
// cut at a line end), and for a fixed-length layout the fields of the dialog's boxes as a structure
// file beside it, so that nothing of the user's files changes until OK saves the layout.
#pragma once

#include "platform/ui/grid_content.h"
#include "quillmox/ascii/ascii_options.h"
#include "quillmox/ascii/side_files.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr std::size_t kPreviewRecords = 8;
constexpr std::uint64_t kPreviewBytes = std::uint64_t{256} * 1024;
// The names of columns the text does not name, by place from 1.
constexpr const char* kPreviewColumnFormat = "FIELD_%zu";

// A scratch folder under the temporary folder, removed with everything in it when the object goes.
class PreviewFolder {
public:
    PreviewFolder() = default;
    ~PreviewFolder();
    PreviewFolder(const PreviewFolder&) = delete;
    PreviewFolder& operator=(const PreviewFolder&) = delete;

    // A file of that name in the folder, which is made the first time; empty when it cannot be.
    std::string file(const std::string& name);

private:
    std::string path_;
};

// The start of the text copied into the folder (once; later calls give the same copy), or empty
// when the text is missing or empty.
std::string previewCopy(const char* fileName, PreviewFolder& folder);

// The first kPreviewRecords records of the text at path (a file in a preview folder) read as the
// layout says, a fixed-length one with fixedFields (written beside it), as a grid: the columns
// named as the header line names them, else FIELD_1, FIELD_2, ... by place (a fixed-length text by
// its fields); the values in valueCodePage. A value is marked when reading it noted a change of the
// run's report: a character valueCodePage lacks, an enclosed value without its closing delimiter
// (the record's last value), values past the fields (taken into the last value).
GridContent readPreview(const std::string& path, const AsciiOptions& layout,
                        const std::vector<StructureLine>& fixedFields, std::int32_t valueCodePage);

// The grid's texts converted from codePage to UTF-8, as the preview shows them.
void showInUtf8(GridContent& grid, std::int32_t codePage);

// What a text output that holds nothing yet previews: the input's first records as the run would
// write them into the text laid out so (quillmox/app brings it, as only it reads the input's side).
class OutputPreview {
public:
    virtual ~OutputPreview() = default;
    virtual GridContent writtenRecords(const AsciiOptions& layout, const std::vector<StructureLine>& fixedFields) = 0;
};
