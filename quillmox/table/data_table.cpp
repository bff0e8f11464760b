// Construction and destruction of a table, its header and its field list.
#include "quillmox/table/data_table.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

namespace {
const char* nameOf(const FieldNode* node) {
    return node && node->descriptor && node->descriptor->name ? node->descriptor->name : "";
}

// Copies at most size - 1 characters of text into out and zero-fills the rest of its size bytes.
void copyText(char* out, const char* text, std::size_t size) {
    if (!out || size == 0)
        return;
    std::strncpy(out, text ? text : "", size - 1);
    out[size - 1] = '\0';
}
}  // namespace

DataTable::DataTable(const char* libraryName, const char* dataFileName, bool maintainKeys)
    : maintainKeys_(maintainKeys) {
    driver_ = std::make_unique<DriverLibrary>(libraryName, kRequiredDriverMinor, kRequiredDriverMajor);
    if (driver_->lastError() != 0) {
        reportLoadFailure(driver_->fileName(), driver_->lastError());
        driver_->resetLastError();
        return;
    }
    dataFileName_ = dataFileName ? dataFileName : "";
    if (dataFileName_.size() >= memoFileName_.size()) {
        // The host cannot hold the name: refused, never cut.
        reportDriverError(kTextOpenFile, static_cast<std::int16_t>(kDosPathNotFound));
        return;
    }
    copyText(memoFileName_.data(), dataFileName_.c_str(), memoFileName_.size());
    usable_ = true;
    bindOptionalExports();

    driver_->GetFileCaps(&caps_);
    driver_->resetLastError();
    lastError_ = 0;

    if (dataFileExists())
        readHeader();
    else
        createDataFile();

    if (hasMemoFields())
        setUpMemoFile();
    currentField_ = fields_;
    countFields();
    if (maintainKeys_)
        openKeyFiles();
}

DataTable::~DataTable() {
    releaseFiles();
    // The key files end their use while the driver is still loaded.
    keys_.clear();
    releaseFields(fields_);
}

void DataTable::releaseFields(FieldNode* head) {
    FieldNode* node = head;
    while (node) {
        FieldNode* next = node->next;
        if (node->descriptor) {
            releaseForDriver(node->descriptor->name);
            releaseForDriver(node->descriptor->picture);
            releaseForDriver(node->descriptor);
        }
        releaseForDriver(node);
        node = next == head ? nullptr : next;
    }
}

// Fields whose values lie in the memo file: memos and binary values. Leaves the cursor on the first
// such field when there is one.
bool DataTable::hasMemoFields() {
    if (!firstField())
        return false;
    do {
        if (currentField_->descriptor &&
            (currentField_->descriptor->type == kFieldMemo || (currentField_->descriptor->type & kFieldBinaryValue)))
            return true;
    } while (nextField());
    return false;
}

void DataTable::nameMemoFile() {
    driver_->GetMemoFileName(memoFileName_.data());
    memoFileName_.back() = '\0';
    separateMemoFile_ = strcasecmp(memoFileName_.data(), dataFileName_.c_str()) != 0;
}

void DataTable::setUpMemoFile() {
    nameMemoFile();
    if (!makeMemoBuffers())
        return;
    memoMissing_ = !memoFileExists();
    if (!memoMissing_)
        readMemoHeader();
}

void DataTable::makeMissingMemoFile() {
    if (!hasMemoFields())
        return;
    nameMemoFile();
    if (!memoFileExists())
        createMemoFile();
    memoMissing_ = !memoFileExists();
}

bool DataTable::readHeader() {
    if (lastError_ != 0 || !usable_)
        return false;
    if (!openDataFile(OF_READ))
        return false;
    FieldNode* read = nullptr;
    const bool done =
        driver_->ReadHeader(dataFile_, dataFileName_.c_str(), &read, &recordLength_, &driverHeader_, &numberOfRecords_);
    closeDataFile();
    if (!done) {
        releaseFields(read);
        takeDriverError(kNameReadHeader);
        return false;
    }
    // The list read from the file replaces the one the table held.
    releaseFields(fields_);
    fields_ = read;
    fieldOrder_.clear();
    forgetRecordTexts();
    currentField_ = fields_;
    countFields();
    recordBuffer_ = allocateBlock(std::size_t{recordLength_} + 1);
    savedRecord_ = allocateBlock(std::size_t{recordLength_} + 1);
    if (!recordBuffer_ || !savedRecord_) {
        recordBuffer_.reset();
        savedRecord_.reset();
        lastError_ = kTableFailure;
        reportText(kTextNotEnoughMemory);
        return false;
    }
    lastError_ = 0;
    changeAllowed_ = false;
    blankRecord();
    // A table the driver could read only in part is said so, with how much could be read.
    if (const std::string words = driverWords(0); !words.empty())
        reportDriverWords(kNameReadHeader, words);
    return true;
}

bool DataTable::writeHeader() {
    if (!usable_ || !openDataFile(OF_READWRITE))
        return false;
    const bool done = driver_->WriteHeader(dataFile_, dataFileName_.c_str(), &fields_, &recordLength_, &driverHeader_,
                                           &numberOfRecords_);
    closeDataFile();
    if (!done) {
        takeDriverError(kNameWriteHeader);
        return false;
    }
    // A new table's memo file comes with it, so that other programs find one.
    makeMissingMemoFile();
    return true;
}

bool DataTable::firstField() {
    if (!fields_)
        return false;
    currentField_ = fields_;
    return true;
}

bool DataTable::nextField() {
    if (!currentField_ || !currentField_->next || currentField_->next == fields_)
        return false;
    currentField_ = currentField_->next;
    return true;
}

bool DataTable::selectField(const char* name) {
    if (!name || !*name)
        return false;
    // A name written exactly so wins over one that differs only in case, so that a table holding
    // both NAME and name reaches each of them.
    FieldNode* const kept = currentField_;
    FieldNode* otherCase = nullptr;
    if (firstField()) {
        do {
            if (std::strcmp(nameOf(currentField_), name) == 0)
                return true;
            if (!otherCase && strcasecmp(nameOf(currentField_), name) == 0)
                otherCase = currentField_;
        } while (nextField());
    }
    currentField_ = otherCase ? otherCase : kept;
    return otherCase != nullptr;
}

int DataTable::fieldPosition(const char* name) {
    FieldNode* const kept = currentField_;
    int position = -1;
    if (selectField(name)) {
        const FieldNode* found = currentField_;
        firstField();
        for (position = 0; currentField_ != found && nextField();)
            ++position;
    }
    currentField_ = kept;
    return position;
}

void DataTable::buildFieldOrder() {
    if (!fieldOrder_.empty() || !fields_)
        return;
    FieldNode* const kept = currentField_;
    firstField();
    do
        fieldOrder_.push_back(currentField_);
    while (nextField());
    currentField_ = kept;
    allTextsGiven_ = std::all_of(fieldOrder_.begin(), fieldOrder_.end(), [](const FieldNode* node) {
        return node->descriptor && givesRecordText(*node->descriptor);
    });
}

int DataTable::currentFieldPosition() {
    buildFieldOrder();
    if (chosenPosition_ < fieldOrder_.size() && fieldOrder_[chosenPosition_] == currentField_)
        return static_cast<int>(chosenPosition_);
    const auto found = std::find(fieldOrder_.begin(), fieldOrder_.end(), currentField_);
    return found == fieldOrder_.end() ? -1 : static_cast<int>(found - fieldOrder_.begin());
}

bool DataTable::selectFieldAt(int position) {
    buildFieldOrder();
    if (position < 0 || static_cast<std::size_t>(position) >= fieldOrder_.size())
        return false;
    chosenPosition_ = static_cast<std::size_t>(position);
    currentField_ = fieldOrder_[chosenPosition_];
    return true;
}

bool DataTable::selectFieldNumber(std::int32_t number) {
    FieldNode* const kept = currentField_;
    if (firstField()) {
        do {
            if (currentField_->descriptor && currentField_->descriptor->number == number)
                return true;
        } while (nextField());
    }
    currentField_ = kept;
    return false;
}

void DataTable::countFields() {
    FieldNode* const kept = currentField_;
    numberOfFields_ = 0;
    if (firstField()) {
        do
            ++numberOfFields_;
        while (nextField());
    }
    currentField_ = kept;
}

bool DataTable::fieldName(char* out) {
    if (!currentField_)
        return false;
    copyText(out, nameOf(currentField_), std::size_t{maxFieldNameLength()} + 1);
    return true;
}

std::uint16_t DataTable::fieldLength() const {
    return currentField_ && currentField_->descriptor ? currentField_->descriptor->length : 0;
}

std::uint32_t DataTable::fieldType() const {
    return currentField_ && currentField_->descriptor ? currentField_->descriptor->type : 0;
}

std::int16_t DataTable::fieldDecimals() const {
    const bool known = currentField_ && currentField_->descriptor;
    return known ? static_cast<std::int16_t>(currentField_->descriptor->decimals) : std::int16_t{-1};
}

std::uint16_t DataTable::fieldIsKeyed() const {
    return currentField_ && currentField_->descriptor ? currentField_->descriptor->keyFlag : 0;
}

bool DataTable::getFieldDescriptor(FieldDescriptor* out) {
    if (!currentField_ || !currentField_->descriptor || !out)
        return false;
    const FieldDescriptor& field = *currentField_->descriptor;
    copyText(out->name, field.name, std::size_t{maxFieldNameLength()} + 1);
    copyText(out->picture, field.picture, std::size_t{maxPictureLength()} + 1);
    out->number = field.number;
    out->type = field.type;
    out->length = field.length;
    out->decimals = field.decimals;
    out->keyFlag = field.keyFlag;
    return true;
}

bool DataTable::addField(const FieldDescriptor& descriptor) {
    auto* node = static_cast<FieldNode*>(allocateForDriver(kAllocateNode, sizeof(FieldNode)));
    auto* copy = static_cast<FieldDescriptor*>(allocateForDriver(kAllocateDescriptor, sizeof(FieldDescriptor)));
    if (!node || !copy) {
        releaseForDriver(node);
        releaseForDriver(copy);
        reportText(kTextNotEnoughMemory);
        return false;
    }
    std::memcpy(copy, &descriptor, sizeof(FieldDescriptor));
    copy->name = duplicateString(descriptor.name);
    copy->picture = duplicateString(descriptor.picture);
    node->descriptor = copy;
    if (currentField_) {
        node->next = currentField_->next;
        node->previous = currentField_;
        currentField_->next->previous = node;
        currentField_->next = node;
    } else {
        node->next = node;
        node->previous = node;
        fields_ = node;
    }
    currentField_ = node;
    fieldOrder_.clear();
    ++numberOfFields_;
    std::int32_t number = 0;
    FieldNode* renumbered = fields_;
    do {
        renumbered->descriptor->number = ++number;
        renumbered->offset = 0;
        renumbered = renumbered->next;
    } while (renumbered != fields_);
    return true;
}
