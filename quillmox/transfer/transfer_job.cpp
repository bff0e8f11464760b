// The job's life: opening both sides, giving an empty output the input's structure, and the links.
#include "quillmox/transfer/transfer_job.h"

#include "common/messages.h"
#include "platform/file/file_system.h"
#include "quillmox/ascii/ascii_table.h"
#include "quillmox/table/data_table.h"

#include <sys/stat.h>

#include <strings.h>

#include <algorithm>
#include <vector>

namespace {

// A table when a driver library is named for the file, else a text file.
std::unique_ptr<Side> openSide(const char* fileName, const char* libraryName, const AsciiOptions& options,
                               AsciiTable::Access access, bool maintainKeys) {
    if (libraryName && *libraryName)
        return std::make_unique<DataTable>(libraryName, fileName ? fileName : "", maintainKeys);
    return std::make_unique<AsciiTable>(fileName ? fileName : "", options, access);
}

bool sameLink(const FieldLink& link, const char* sourceText, const char* targetName) {
    sourceText = sourceText ? sourceText : "";
    targetName = targetName ? targetName : "";
    return strcasecmp(link.sourceText.c_str(), sourceText) == 0 && strcasecmp(link.targetName.c_str(), targetName) == 0;
}

}  // namespace

TransferJob::TransferJob(const char* inputName, const char* inputLibrary, const AsciiOptions& inputOptions,
                         const char* outputName, const char* outputLibrary, const AsciiOptions& outputOptions,
                         bool maintainKeys, TextOutputFields textOutputFields)
    : inputName_(inputName ? inputName : ""),
      outputName_(outputName ? outputName : ""),
      outputLibrary_(outputLibrary ? outputLibrary : ""),
      maintainKeys_(maintainKeys),
      input_(openSide(inputName, inputLibrary, inputOptions, AsciiTable::Access::readOnly, false)),
      output_(openSide(outputName, outputLibrary, outputOptions, AsciiTable::Access::readWrite, maintainKeys)) {
    shareCodePage();
    const bool holdsData = fileLength(outputName ? outputName : "") != 0;
    if (output_->keepsItsLayout())
        return;
    if (holdsData && !(textOutputFields == TextOutputFields::FromInput && output_->forgetFields()))
        return;
    // An input without fields (its header could not be read) has no structure to give.
    if (!input_->firstField())
        return;
    giveOutputTheInputStructure();
    // A new table may be in another code page than the empty file it was made in.
    shareCodePage();
}

TransferJob::~TransferJob() {
    // Tables close before text files: an input table first, an input text file last.
    if (input_->isTable())
        input_.reset();
    output_.reset();
    input_.reset();
}

void TransferJob::shareCodePage() {
    // Values go from side to side in a table's code page, the output's first, or, between two text
    // files, the input's.
    const std::int32_t codePage = (output_->isTable() ? *output_ : *input_).codePage();
    input_->useValueCodePage(codePage);
    output_->useValueCodePage(codePage);
}

void TransferJob::giveOutputTheInputStructure() {
    // A new table is marked with the code page of the values it gets: a table's own, which are copied
    // as they are, or a text's.
    output_->markNewTable(*input_);
    madeOutput_ = buildOutputStructure();
    if (!madeOutput_)
        outputSources_.clear();
    // A table works with the structure it read when it opened: it opens again on its new header (the
    // one in use holds no file between operations). Its driver stays loaded in between, so that what
    // the driver lacks is told once.
    if (output_->isTable()) {
        std::unique_ptr<Side> reopened = openSide(outputName_.c_str(), outputLibrary_.c_str(), AsciiOptions{},
                                                  AsciiTable::Access::readWrite, maintainKeys_);
        output_ = std::move(reopened);
    }
    // The output's fields pair with their sources by place only when none was left out.
    if (output_->fieldNames().size() != outputSources_.size())
        outputSources_.clear();
}

bool TransferJob::buildOutputStructure() {
    std::vector<char> name(static_cast<std::size_t>(maxFieldNameLength()) + 1);
    std::vector<char> picture(static_cast<std::size_t>(maxPictureLength()) + 1);
    FieldDescriptor descriptor{};
    descriptor.name = name.data();
    descriptor.picture = picture.data();
    outputSources_.clear();
    for (bool more = input_->firstField(); more; more = input_->nextField()) {
        std::fill(name.begin(), name.end(), '\0');
        std::fill(picture.begin(), picture.end(), '\0');
        descriptor.decimals = 0;  // a text side leaves the decimals as they are
        if (!input_->getFieldDescriptor(&descriptor))
            continue;
        std::string source(name.data());
        if (output_->addField(descriptor))
            outputSources_.push_back(std::move(source));
    }
    if (!output_->writeHeaderLike(*input_))
        return false;
    return output_->readHeader();
}

void TransferJob::addLink(const char* sourceText, const char* targetName, LinkKind kind) {
    FieldLink link;
    link.sourceText = sourceText ? sourceText : "";
    link.targetName = targetName ? targetName : "";
    link.kind = kind;
    switch (kind) {
    case LinkKind::InputField:
        if (input_->selectField(link.sourceText.c_str()))
            input_->linkAttributes(link.source);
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
    if (output_->selectField(link.targetName.c_str()))
        output_->fieldAttributes(link.target);
    links_.push_front(std::move(link));
}

std::list<FieldLink>::const_iterator TransferJob::findLink(const char* sourceText, const char* targetName) const {
    return std::find_if(links_.begin(), links_.end(),
                        [&](const FieldLink& link) { return sameLink(link, sourceText, targetName); });
}

void TransferJob::removeLink(const char* sourceText, const char* targetName) {
    const auto found = findLink(sourceText, targetName);
    if (found != links_.end())
        links_.erase(found);
}

bool TransferJob::isStaticTextLink(const char* sourceText, const char* targetName) const {
    const auto found = findLink(sourceText, targetName);
    return found != links_.end() && found->kind == LinkKind::StaticText;
}

bool TransferJob::copiesAsStored(const FieldLink& link) const {
    return link.kind == LinkKind::InputField && output_->storesAlike(*input_) && link.source.type == link.target.type &&
           link.source.length == link.target.length && link.source.decimals == link.target.decimals;
}

bool TransferJob::copiesRecordsAsStored() {
    const std::vector<std::string> inputNames = input_->fieldNames();
    const std::vector<std::string> outputNames = output_->fieldNames();
    if (inputNames.empty() || inputNames.size() != outputNames.size() || links_.size() != outputNames.size())
        return false;
    std::vector<bool> linked(outputNames.size(), false);
    for (const FieldLink& link : links_) {
        const int from = input_->fieldPosition(link.sourceText.c_str());
        const int to = output_->fieldPosition(link.targetName.c_str());
        if (!copiesAsStored(link) || from < 0 || from != to || linked[static_cast<std::size_t>(to)])
            return false;
        linked[static_cast<std::size_t>(to)] = true;
    }
    return true;
}

bool TransferJob::copyBinaryValue(std::string& bytes) {
    if (!input_->getFieldBytes(bytes))
        bytes.clear();
    return output_->putFieldBytes(bytes);
}

bool TransferJob::holdSides() { return input_->holdFiles(false) && output_->holdFiles(true); }

std::pair<std::string, std::string> TransferJob::sharedFile() const {
    struct stat output {};
    struct stat input {};
    for (const std::string& outputName : output_->fileNames()) {
        if (!statusOf(outputName, output))
            continue;
        for (const std::string& inputName : input_->fileNames())
            if (statusOf(inputName, input) && input.st_dev == output.st_dev && input.st_ino == output.st_ino)
                return {outputName, inputName};
    }
    return {};
}

bool TransferJob::releaseSides() {
    const bool inputReleased = input_->release();
    return output_->release() && inputReleased;
}

int TransferJob::maxFieldNameLength() const {
    return std::max(input_->maxFieldNameLength(), output_->maxFieldNameLength());
}

int TransferJob::maxPictureLength() const { return std::max(input_->maxPictureLength(), output_->maxPictureLength()); }
