// The job's side operations: each goes to whichever table the side has.
#include "quillmox/transfer/transfer_job.h"

#include "common/messages.h"
#include "quillmox/ascii/ascii_table.h"
#include "quillmox/table/data_table.h"
#include "quillmox/transfer/run_report.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

std::string tableFieldName(DataTable& table) {
    std::vector<char> name(std::size_t{table.maxFieldNameLength()} + 1, '\0');
    return table.fieldName(name.data()) ? std::string(name.data()) : std::string();
}

bool tableText(DataTable& table, std::string& value) { return table.fieldText(value); }

bool asciiText(const AsciiTable& table, std::string& value) {
    const char* text = table.fieldText();
    value.assign(text ? text : "");
    return text != nullptr;
}

}  // namespace

bool TransferJob::firstInputField() {
    return inputTable_ ? inputTable_->firstField() : inputText_ && inputText_->firstField();
}

bool TransferJob::nextInputField() {
    return inputTable_ ? inputTable_->nextField() : inputText_ && inputText_->nextField();
}

bool TransferJob::firstOutputField() {
    return outputTable_ ? outputTable_->firstField() : outputText_ && outputText_->firstField();
}

bool TransferJob::nextOutputField() {
    return outputTable_ ? outputTable_->nextField() : outputText_ && outputText_->nextField();
}

std::string TransferJob::inputFieldName() {
    if (inputTable_)
        return tableFieldName(*inputTable_);
    const char* name = inputText_ ? inputText_->fieldName() : nullptr;
    return name ? name : "";
}

std::string TransferJob::outputFieldName() {
    if (outputTable_)
        return tableFieldName(*outputTable_);
    const char* name = outputText_ ? outputText_->fieldName() : nullptr;
    return name ? name : "";
}

bool TransferJob::selectInputField(const char* name) {
    return inputTable_ ? inputTable_->selectField(name) : inputText_ && inputText_->selectField(name);
}

bool TransferJob::selectOutputField(const char* name) {
    return outputTable_ ? outputTable_->selectField(name) : outputText_ && outputText_->selectField(name);
}

int TransferJob::inputFieldPlace(const char* name) {
    return inputTable_ ? inputTable_->fieldPosition(name) : inputText_ ? inputText_->fieldPosition(name) : -1;
}

int TransferJob::outputFieldPlace(const char* name) {
    return outputTable_ ? outputTable_->fieldPosition(name) : outputText_ ? outputText_->fieldPosition(name) : -1;
}

bool TransferJob::selectInputPlace(int place) {
    return inputTable_ ? inputTable_->selectFieldAt(place) : inputText_ && inputText_->selectFieldAt(place);
}

bool TransferJob::selectOutputPlace(int place) {
    return outputTable_ ? outputTable_->selectFieldAt(place) : outputText_ && outputText_->selectFieldAt(place);
}

bool TransferJob::currentAttributes(bool input, FieldAttributes& out) {
    std::vector<char> name(static_cast<std::size_t>(longestFieldName()) + 1, '\0');
    std::vector<char> picture(static_cast<std::size_t>(longestPicture()) + 1, '\0');
    FieldDescriptor descriptor{};
    descriptor.name = name.data();
    descriptor.picture = picture.data();
    DataTable* table = input ? inputTable_.get() : outputTable_.get();
    AsciiTable* text = input ? inputText_.get() : outputText_.get();
    const bool described = table ? table->getFieldDescriptor(&descriptor) : text && text->getFieldDescriptor(descriptor);
    if (!described)
        return false;
    out.number = descriptor.number;
    out.type = descriptor.type;
    out.length = descriptor.length;
    out.decimals = descriptor.decimals;
    out.keyFlag = descriptor.keyFlag;
    return true;
}

bool TransferJob::inputFieldAttributes(FieldAttributes& out) { return currentAttributes(true, out); }
bool TransferJob::outputFieldAttributes(FieldAttributes& out) { return currentAttributes(false, out); }

bool TransferJob::firstInputRecord() {
    return inputTable_ ? inputTable_->firstRecord() : inputText_ && inputText_->firstRecord();
}

bool TransferJob::nextInputRecord() {
    return inputTable_ ? inputTable_->nextRecord() : inputText_ && inputText_->nextRecord();
}

bool TransferJob::getInputText(std::string& value) {
    if (inputTable_)
        return tableText(*inputTable_, value);
    if (inputText_)
        return asciiText(*inputText_, value);
    value.clear();
    return false;
}

bool TransferJob::copyBinaryValue(std::string& bytes) {
    if (!inputTable_ || !outputTable_)
        return false;
    if (!inputTable_->getFieldBytes(bytes))
        bytes.clear();
    return outputTable_->putFieldBytes(bytes);
}

bool TransferJob::putOutputText(const char* text) {
    return outputTable_ ? outputTable_->putFieldText(text) : outputText_ && outputText_->putFieldText(text);
}

bool TransferJob::getOutputText(std::string& value) {
    if (outputTable_)
        return tableText(*outputTable_, value);
    if (outputText_)
        return asciiText(*outputText_, value);
    value.clear();
    return false;
}

void TransferJob::clearOutputRecord() {
    for (bool more = firstOutputField(); more; more = nextOutputField())
        putOutputText("");
}

bool TransferJob::appendOutputRecord() {
    if (outputTable_)
        return outputTable_->appendRecord();
    return outputText_ && outputText_->writeRecord();
}

bool TransferJob::prepareOutput(bool replacing) {
    if (outputText_)
        return outputText_->holdRecords(replacing);
    // Nothing is written into a table that another program is writing.
    if (outputTable_ && outputLock_.lock(outputName_.c_str()) == WriteLock::Outcome::inUse) {
        showRunWarning(0, withArgument(kOutputInUseText, outputName_));
        return false;
    }
    if (!replacing || eraseOutputRecords())
        return true;
    outputLock_.release();
    return false;
}

bool TransferJob::outputMayChange() { return !outputTable_ || outputTable_->mayBeChanged(); }

bool TransferJob::holdSides() {
    return (!inputTable_ || inputTable_->holdFiles(false)) && (!outputTable_ || outputTable_->holdFiles(true));
}

bool TransferJob::inputBroken() const { return inputTable_ && inputTable_->holdBroken(); }

bool TransferJob::finishOutput() {
    const bool inputReleased = !inputTable_ || inputTable_->releaseFiles();
    const bool finished = outputTable_ ? outputTable_->releaseFiles() : !outputText_ || outputText_->finishWrites();
    outputLock_.release();
    return finished && inputReleased;
}

std::uint32_t TransferJob::inputRecordCount() {
    return inputTable_ ? inputTable_->recordCount() : inputText_ ? inputText_->recordCount() : 0;
}

std::uint32_t TransferJob::outputRecordCount() {
    return outputTable_ ? outputTable_->recordCount() : outputText_ ? outputText_->recordCount() : 0;
}

bool TransferJob::eraseOutputRecords() {
    return outputTable_ ? outputTable_->eraseAllRecords() : outputText_ && outputText_->eraseAllRecords();
}

bool TransferJob::addOutputField(const FieldDescriptor& descriptor) {
    return outputTable_ ? outputTable_->addField(descriptor) : outputText_ && outputText_->addField(descriptor);
}

bool TransferJob::writeOutputHeader() { return outputTable_ ? outputTable_->writeHeader() : outputText_ != nullptr; }

bool TransferJob::readOutputHeader() { return outputTable_ ? outputTable_->readHeader() : outputText_ != nullptr; }

int TransferJob::longestFieldName() const {
    int longest = 0;
    for (const DataTable* table : {inputTable_.get(), outputTable_.get()})
        if (table)
            longest = std::max<int>(longest, table->maxFieldNameLength());
    for (const AsciiTable* text : {inputText_.get(), outputText_.get()})
        if (text)
            longest = std::max(longest, text->maxFieldNameLength());
    return longest;
}

int TransferJob::longestPicture() const {
    int longest = 0;
    for (const DataTable* table : {inputTable_.get(), outputTable_.get()})
        if (table)
            longest = std::max<int>(longest, table->maxPictureLength());
    for (const AsciiTable* text : {inputText_.get(), outputText_.get()})
        if (text)
            longest = std::max(longest, text->maxPictureLength());
    return longest;
}

bool TransferJob::outputCutsValues() const { return !(outputText_ && outputOptions_.layout == kLayoutDelimited); }
