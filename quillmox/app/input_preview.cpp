#include "quillmox/app/input_preview.h"

#include "platform/file/descriptor_io.h"
#include "platform/file/file_system.h"
#include "platform/text/ascii_text.h"
#include "platform/ui/window_core.h"
#include "quillmox/ascii/ascii_table.h"
#include "quillmox/file_choice/file_choice.h"
#include "quillmox/table/data_table.h"

namespace {

constexpr const char* kWrittenName = "written.txt";

// The output field each is filled from, as Match Fields links them at once: a delimited output is
// made from the input's fields, each filled from its own; a fixed-length one keeps the boxes'
// fields, each filled from the input field of its name (in any case), if any.
std::vector<int> sourcesOf(AsciiTable& output, const std::vector<std::string>& inputNames, bool madeFromInput) {
    std::vector<int> sources;
    int place = 0;
    for (bool field = output.firstField(); field; field = output.nextField(), ++place) {
        if (madeFromInput) {
            sources.push_back(place);
            continue;
        }
        int source = -1;
        const std::string name = output.fieldName();
        for (std::size_t i = 0; i < inputNames.size(); ++i) {
            if (equalIgnoringAsciiCase(inputNames[i], name)) {
                source = static_cast<int>(i);
                break;
            }
        }
        sources.push_back(source);
    }
    return sources;
}

}  // namespace

InputAsWritten::InputAsWritten(std::string inputName, std::string library, const AsciiOptions& inputOptions)
    : inputName_(std::move(inputName)), library_(std::move(library)), inputOptions_(inputOptions) {}

InputAsWritten::~InputAsWritten() = default;

bool InputAsWritten::readInput() {
    if (read_)
        return !fields_.empty();
    read_ = true;
    const PrivateFieldCounters counters;
    std::unique_ptr<Side> input;
    if (library_.empty())
        input = std::make_unique<AsciiTable>(inputName_.c_str(), inputOptions_, AsciiTable::Access::readOnly);
    else
        input = std::make_unique<DataTable>(library_.c_str(), inputName_.c_str(), false);
    // Between a table or a text and a text output, values pass in the input's code page.
    valueCodePage_ = input->codePage();
    input->useValueCodePage(valueCodePage_);
    const std::size_t nameRoom = static_cast<std::size_t>(input->maxFieldNameLength()) + 1;
    const std::size_t pictureRoom = static_cast<std::size_t>(input->maxPictureLength()) + 1;
    for (bool field = input->firstField(); field; field = input->nextField()) {
        InputField described;
        described.name.assign(nameRoom, '\0');
        described.picture.assign(pictureRoom, '\0');
        described.descriptor.name = described.name.data();
        described.descriptor.picture = described.picture.data();
        if (!input->getFieldDescriptor(&described.descriptor))
            continue;
        described.name.resize(std::char_traits<char>::length(described.name.c_str()));
        described.picture.resize(std::char_traits<char>::length(described.picture.c_str()));
        fields_.push_back(std::move(described));
    }
    for (bool record = input->firstRecord(); record && records_.size() < kPreviewRecords;
         record = input->nextRecord()) {
        std::vector<std::string> values;
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            std::string_view value;
            values.emplace_back(input->selectFieldAt(static_cast<int>(i)) && input->fieldText(value) ? value : "");
        }
        records_.push_back(std::move(values));
    }
    return !fields_.empty();
}

GridContent InputAsWritten::writtenRecords(const AsciiOptions& layout, const std::vector<StructureLine>& fixedFields) {
    // What is wrong with the input is told when the run opens it; the preview shows what it can.
    const WithheldMessages quiet;
    if (!readInput())
        return {};
    const std::string written = scratch_.file(kWrittenName);
    if (written.empty())
        return {};
    removePath(written.c_str());
    removePath(sideFileName(written.c_str(), kStructureFileExtension).c_str());
    const bool fixed = layout.layout == kLayoutFixedLength;
    if (fixed && !fixedFields.empty() && !writeStructureFile(written.c_str(), fixedFields))
        return {};
    std::vector<std::vector<std::string>> given;
    {
        const PrivateFieldCounters counters;
        AsciiTable output(written.c_str(), layout, AsciiTable::Access::readWrite);
        output.useValueCodePage(valueCodePage_);
        std::vector<std::string> inputNames;
        for (InputField& field : fields_) {
            inputNames.push_back(field.name);
            if (!fixed) {
                // The fields are given in order, each after the last, as the run gives them.
                field.descriptor.name = field.name.data();
                field.descriptor.picture = field.picture.data();
                output.addField(field.descriptor);
            }
        }
        const std::vector<int> sources = sourcesOf(output, inputNames, !fixed);
        for (const std::vector<std::string>& record : records_) {
            std::vector<std::string>& values = given.emplace_back();
            for (std::size_t place = 0; place < sources.size(); ++place) {
                const int source = sources[place];
                values.push_back(source >= 0 ? record[static_cast<std::size_t>(source)] : std::string());
                output.selectFieldAt(static_cast<int>(place));
                output.putFieldText(values.back().c_str());
            }
            if (!output.writeRecord())
                return {};
        }
    }
    GridContent grid = readPreview(written, layout, fixedFields, valueCodePage_);
    // What the text holds otherwise than it was given is marked: blanks a fixed-length text fills a
    // value with are no change.
    for (std::size_t row = 0; row < grid.rows.size() && row < given.size(); ++row) {
        for (std::size_t place = 0; place < grid.rows[row].size() && place < given[row].size(); ++place) {
            GridCell& cell = grid.rows[row][place];
            const std::string& was = given[row][place];
            cell.marked = cell.marked || trimBlanks(cell.text) != trimBlanks(was);
        }
    }
    showInUtf8(grid, valueCodePage_);
    return grid;
}

std::unique_ptr<OutputPreview> previewOfInput(HWND mainDialog) {
    std::vector<char> name(kPathBufferSize, '\0');
    GetDlgItemText(mainDialog, kInputNameText, name.data(), static_cast<int>(name.size()));
    SideLayouts* layouts = sideLayouts(mainDialog);
    if (name[0] == '\0' || layouts == nullptr)
        return nullptr;
    std::string library;
    driverForFile(mainDialog, name.data(), library);
    return std::make_unique<InputAsWritten>(name.data(), library, layouts->input);
}
