// The preview a text output that holds nothing yet shows in ASCII File Format Options: the input's
// first records as the run will write them into the text laid out as the dialog shows, read back as
// the text will hold them. A value the text holds otherwise than the input gave it (cut to its
// field, a character the text's code page lacks, a line break it cannot hold) is marked.
#pragma once

#include "platform/win/win_types.h"
#include "quillmox/ascii/layout_preview.h"
#include "quillmox/side/side.h"

#include <memory>
#include <string>
#include <vector>

class InputAsWritten : public OutputPreview {
public:
    // The input is opened at the first preview, and its first records read once.
    InputAsWritten(std::string inputName, std::string library, const AsciiOptions& inputOptions);
    ~InputAsWritten() override;

    GridContent writtenRecords(const AsciiOptions& layout, const std::vector<StructureLine>& fixedFields) override;

private:
    // The input's fields and first records; false when it cannot be opened or has no fields.
    bool readInput();

    struct InputField {
        FieldDescriptor descriptor{};
        std::string name;
        std::string picture;
    };

    std::string inputName_;
    std::string library_;
    AsciiOptions inputOptions_;
    bool read_ = false;
    std::int32_t valueCodePage_ = kCodePageWindowsAnsi;  // the code page values pass in, as in the run
    std::vector<InputField> fields_;
    std::vector<std::vector<std::string>> records_;
    PreviewFolder scratch_;
};

// The preview of the input named in the main dialog, for its output's ASCII File Format Options;
// none when no input is chosen yet.
std::unique_ptr<OutputPreview> previewOfInput(HWND mainDialog);
