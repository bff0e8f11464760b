// The job's life: opening both sides, giving an empty output the input's structure, and the links.
#include "quillmox/transfer/transfer_job.h"

#include "common/messages.h"
#include "quillmox/ascii/ascii_table.h"
#include "quillmox/table/data_table.h"

#include <strings.h>

#include <algorithm>
#include <vector>

namespace {

// The code page a table's texts are in; Windows ANSI when the table does not say.
std::int32_t tableCodePage(DataTable& table) {
    const std::int32_t codePage = table.tableCodePage();
    return codePage != 0 ? codePage : kCodePageWindowsAnsi;
}

bool sameLink(const FieldLink& link, const char* sourceText, const char* targetName) {
    sourceText = sourceText ? sourceText : "";
    targetName = targetName ? targetName : "";
    return strcasecmp(link.sourceText.c_str(), sourceText) == 0 && strcasecmp(link.targetName.c_str(), targetName) == 0;
}

}  // namespace

std::unique_ptr<DataTable> TransferJob::openTable(const std::string& library, const std::string& name,
                                                  bool maintainKeys) {
    return std::make_unique<DataTable>(library.c_str(), name.c_str(), maintainKeys);
}

TransferJob::TransferJob(const char* inputName, const char* inputLibrary, const AsciiOptions& inputOptions,
                         const char* outputName, const char* outputLibrary, const AsciiOptions& outputOptions,
                         bool maintainKeys)
    : inputName_(inputName ? inputName : ""),
      inputLibrary_(inputLibrary ? inputLibrary : ""),
      outputName_(outputName ? outputName : ""),
      outputLibrary_(outputLibrary ? outputLibrary : ""),
      maintainKeys_(maintainKeys),
      outputOptions_(outputOptions) {
    if (!inputLibrary_.empty())
        inputTable_ = openTable(inputLibrary_, inputName_, false);
    else
        inputText_ = std::make_unique<AsciiTable>(inputName_.c_str(), inputOptions, AsciiTable::Access::readOnly);
    if (!outputLibrary_.empty())
        outputTable_ = openTable(outputLibrary_, outputName_, maintainKeys_);
    else
        outputText_ = std::make_unique<AsciiTable>(outputName_.c_str(), outputOptions);

    shareCodePage();
    if (fileLength(outputName_.c_str()) != 0 || (outputText_ && outputOptions_.layout == kLayoutFixedLength))
        return;
    giveOutputTheInputStructure();
    // A new table may be in another code page than the empty file it was made in.
    shareCodePage();
}

void TransferJob::shareCodePage() {
    // Values go from side to side in a table's code page, or, between two text files, the input's.
    const std::int32_t codePage = outputTable_ ? tableCodePage(*outputTable_)
                                  : inputTable_ ? tableCodePage(*inputTable_)
                                  : inputText_  ? inputText_->textCodePage()
                                                : kCodePageWindowsAnsi;
    if (inputText_)
        inputText_->setValueCodePage(codePage);
    if (outputText_)
        outputText_->setValueCodePage(codePage);
}

void TransferJob::giveOutputTheInputStructure() {
    // A new table is marked with the code page of the values it gets: a table's own, which are copied
    // as they are, or a text's; a UTF-8 text's values go into Windows ANSI, which a table can be
    // marked with.
    if (outputTable_) {
        const std::int32_t textCodePage = inputText_ ? inputText_->textCodePage() : 0;
        outputTable_->setNewTableCodePage(inputTable_                      ? inputTable_->tableCodePage()
                                          : textCodePage == kCodePageUtf8 ? kCodePageWindowsAnsi
                                                                          : textCodePage);
    }
    if (!buildOutputStructure())
        outputSources_.clear();
    if (outputTable_) {
        // A table works with the structure it read when it opened: open it again on the new header.
        outputTable_.reset();
        outputTable_ = openTable(outputLibrary_, outputName_, maintainKeys_);
    }
    // The output's fields pair with their sources by place only when none was left out.
    std::size_t outputFields = 0;
    for (bool more = firstOutputField(); more; more = nextOutputField())
        ++outputFields;
    if (outputFields != outputSources_.size())
        outputSources_.clear();
}

TransferJob::~TransferJob() {
    inputTable_.reset();
    outputTable_.reset();
    outputText_.reset();
    inputText_.reset();
}

bool TransferJob::buildOutputStructure() {
    std::vector<char> name(static_cast<std::size_t>(longestFieldName()) + 1);
    std::vector<char> picture(static_cast<std::size_t>(longestPicture()) + 1);
    FieldDescriptor descriptor{};
    descriptor.name = name.data();
    descriptor.picture = picture.data();
    outputSources_.clear();
    for (bool more = firstInputField(); more; more = nextInputField()) {
        std::fill(name.begin(), name.end(), '\0');
        std::fill(picture.begin(), picture.end(), '\0');
        descriptor.decimals = 0;  // a text side leaves the decimals as they are
        const bool described = inputTable_ ? inputTable_->getFieldDescriptor(&descriptor)
                                           : inputText_->getFieldDescriptor(descriptor);
        if (!described)
            continue;
        std::string source(name.data());
        if (addOutputField(descriptor))
            outputSources_.push_back(std::move(source));
    }
    if (!writeOutputHeader())
        return false;
    return readOutputHeader();
}

void TransferJob::addLink(const char* sourceText, const char* targetName, LinkKind kind) {
    FieldLink link;
    link.sourceText = sourceText ? sourceText : "";
    link.targetName = targetName ? targetName : "";
    link.kind = kind;
    switch (kind) {
    case LinkKind::InputField:
        if (selectInputField(link.sourceText.c_str()))
            inputFieldAttributes(link.source);
        break;
    case LinkKind::SystemDate:
        link.source.length = kSystemDateSourceLength;
        link.source.type = kFieldNumeric;
        break;
    case LinkKind::SystemTime:
        link.source.length = kSystemTimeSourceLength;
        link.source.type = kFieldNumeric;
        break;
    case LinkKind::StaticText:
        link.source.length = static_cast<std::uint16_t>(std::min<std::size_t>(link.sourceText.size(), UINT16_MAX));
        break;
    }
    if (selectOutputField(link.targetName.c_str()))
        outputFieldAttributes(link.target);
    links_.push_front(std::move(link));
}

void TransferJob::removeLink(const char* sourceText, const char* targetName) {
    auto found = std::find_if(links_.begin(), links_.end(),
                              [&](const FieldLink& link) { return sameLink(link, sourceText, targetName); });
    if (found != links_.end())
        links_.erase(found);
}

bool TransferJob::isStaticTextLink(const char* sourceText, const char* targetName) const {
    auto found = std::find_if(links_.begin(), links_.end(),
                              [&](const FieldLink& link) { return sameLink(link, sourceText, targetName); });
    return found != links_.end() && found->kind == LinkKind::StaticText;
}
