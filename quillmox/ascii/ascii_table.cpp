#include "quillmox/ascii/ascii_table.h"

#include "quillmox/ascii/delimited_record.h"
#include "quillmox/ascii/field_counters.h"
#include "quillmox/ascii/file_messages.h"
#include "quillmox/ascii/side_files.h"
#include "quillmox/driver/value_notes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t kPictureSize = 16;

// A value as the table stores it: a zero-terminated text, so a zero byte in it becomes "?".
void storeValue(std::optional<std::string>& value, std::string_view text) {
    if (!value) value.emplace();
    value->assign(text);
    if (value->find('\0') == std::string::npos) return;
    std::replace(value->begin(), value->end(), '\0', kLackingCharacter);
    noteValueChange(kValueCharacterLacking);
}

// Appends a fixed-length value filled with blanks to the field's length (after a character value,
// before a numeric one) and cut to it. A line end, which the line cannot hold, is written as a
// blank, and so is a Ctrl-Z.
void appendFixedValue(std::string& line, std::string_view value, const AsciiField& field) {
    const std::size_t start = line.size();
    bool lineBreak = false;
    bool unwritable = false;
    std::size_t at = 0;
    for (; at < value.size() && line.size() - start < field.length; ++at) {
        const char c = value[at];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && at + 1 < value.size() && value[at + 1] == '\n') ++at;
            lineBreak = true;
            line += ' ';
        } else if (c == kCtrlZ) {
            unwritable = true;
            line += ' ';
        } else {
            line += c;
        }
    }
    if (!trimBlanks(value.substr(at)).empty()) noteValueChange(kValueCut);
    if (lineBreak) noteValueChange(kValueLineBreakBlank);
    if (unwritable) noteValueChange(kValueUnwritable);
    const std::size_t fill = field.length - (line.size() - start);
    line.insert(field.numeric ? start : line.size(), fill, ' ');
}

}  // namespace

AsciiTable::AsciiTable(const char* fileName, const AsciiOptions& options, Access access)
    : fileName_(fileName), options_(options) {
    opened_ = file_.open(fileName, access == Access::readOnly ? TextFile::Mode::readOnly : TextFile::Mode::readWrite);
    if (!opened_) {
        showCannotOpen(fileName);
        return;
    }
    if (options_.layout == kLayoutFixedLength) {
        countLines();
        buildFixedFields();
    } else {
        buildDelimitedFields();
    }
    file_.clearError();
}

void AsciiTable::countLines() {
    file_.rewind();
    std::string nothing;
    while (recordCount_ < UINT32_MAX && file_.readLine(nothing, 0)) ++recordCount_;
    file_.clearError();
}

void AsciiTable::appendField(std::string name, bool numeric, std::uint16_t length) {
    AsciiField field;
    field.name = std::move(name);
    field.number = nextFieldNumber();
    field.numeric = numeric;
    field.length = length;
    fields_.push_back(std::move(field));
}

void AsciiTable::buildFixedFields() {
    std::vector<StructureLine> lines;
    switch (readStructureFile(fileName_.c_str(), lines)) {
    case SideFileStatus::read:
        for (const StructureLine& line : lines)
            appendField(line.name, fixedFieldType(line.typeWord) == FixedFieldType::numeric,
                        structureLength(line.lengthWord));
        break;
    case SideFileStatus::missing: {
        file_.rewind();
        std::string first;
        file_.readLine(first, kSingleFieldLimit);
        appendField(kSingleFieldName, false, static_cast<std::uint16_t>(first.size()));
        break;
    }
    case SideFileStatus::unreadable:
        break;
    }
    for (const AsciiField& field : fields_) lineLimit_ += field.length;
    lineLimit_ = std::max(lineLimit_, kSingleFieldLimit);
}

// The fields come from the first record, and every record is read once to count the records and
// measure the fields' lengths.
void AsciiTable::buildDelimitedFields() {
    file_.rewind();
    if (!readDelimitedRecord(file_, format(), values_, true)) return;
    for (std::size_t i = 0; i < values_.size(); ++i) appendField(nextGeneratedFieldName(), false, 1);
    values_.resize(fields_.size());
    do {
        for (std::size_t i = 0; i < fields_.size(); ++i) {
            const std::size_t length = std::min<std::size_t>(values_[i].size(), UINT16_MAX);
            if (length > fields_[i].length) fields_[i].length = static_cast<std::uint16_t>(length);
        }
        ++recordCount_;
    } while (recordCount_ < UINT32_MAX && readDelimitedRecord(file_, format(), values_));
    file_.clearError();
}

bool AsciiTable::readRecord() {
    if (fields_.empty()) return false;
    if (options_.layout == kLayoutFixedLength) {
        if (!file_.readLine(line_, lineLimit_)) {
            file_.clearError();
            return false;
        }
        std::size_t offset = 0;
        for (AsciiField& field : fields_) {
            storeValue(field.value, offset < line_.size() ? std::string_view(line_).substr(offset, field.length)
                                                          : std::string_view());
            offset += field.length;
        }
        return true;
    }
    values_.resize(fields_.size());
    if (!readDelimitedRecord(file_, format(), values_)) {
        file_.clearError();
        return false;
    }
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (!fields_[i].value) fields_[i].value.emplace();
        fields_[i].value->swap(values_[i]);
    }
    return true;
}

bool AsciiTable::firstRecord() {
    file_.rewind();
    recordNumber_ = 0;
    return readRecord();
}

bool AsciiTable::nextRecord() {
    if (!readRecord()) return false;
    ++recordNumber_;
    return true;
}

bool AsciiTable::encloses(const AsciiField& field) const {
    return options_.delimiter != 0 && !(options_.characterFieldsOnly == 1 && field.numeric);
}

bool AsciiTable::writeRecord() {
    if (fields_.empty() || !opened_) return false;
    std::string& line = written_;
    line.clear();
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const AsciiField& field = fields_[i];
        std::string_view value = field.value ? std::string_view(*field.value) : std::string_view();
        if (options_.layout == kLayoutFixedLength) {
            appendFixedValue(line, value, field);
        } else {
            if (i > 0) line += options_.separator;
            appendDelimitedValue(line, value, encloses(field), format());
        }
    }
    return wrote(file_.appendLine(line));
}

bool AsciiTable::holdRecords(bool replacing) { return opened_ && wrote(file_.hold(replacing)); }

bool AsciiTable::finishWrites() { return !opened_ || wrote(file_.release()); }

bool AsciiTable::wrote(bool written) {
    if (written) return true;
    if (!writeErrorShown_) showWriteError(errno);
    writeErrorShown_ = true;
    return false;
}

bool AsciiTable::eraseAllRecords() {
    file_.close();
    opened_ = file_.open(fileName_.c_str(), TextFile::Mode::emptied);
    if (!opened_) showCannotOpen(fileName_.c_str());
    return opened_;
}

bool AsciiTable::firstField() {
    cursor_ = 0;
    return !fields_.empty();
}

bool AsciiTable::nextField() {
    if (cursor_ + 1 >= fields_.size()) return false;
    ++cursor_;
    return true;
}

bool AsciiTable::selectField(const char* name) { return selectFieldAt(fieldPosition(name)); }

int AsciiTable::fieldPosition(const char* name) const {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name == name) return static_cast<int>(i);
    return -1;
}

bool AsciiTable::selectFieldAt(int position) {
    const bool found = position >= 0 && static_cast<std::size_t>(position) < fields_.size();
    cursor_ = found ? static_cast<std::size_t>(position) : 0;
    return found;
}

const char* AsciiTable::fieldName() const {
    const AsciiField* field = currentField();
    return field ? field->name.c_str() : nullptr;
}

int AsciiTable::fieldCount() {
    if (!fields_.empty()) cursor_ = fields_.size() - 1;
    return static_cast<int>(fields_.size());
}

bool AsciiTable::getFieldText(char* out, std::size_t size) const {
    const char* text = fieldText();
    if (out == nullptr || size == 0 || text == nullptr) return false;
    std::size_t length = std::min(std::strlen(text), size - 1);
    std::memcpy(out, text, length);
    out[length] = '\0';
    return true;
}

const char* AsciiTable::fieldText() const {
    const AsciiField* field = currentField();
    return field && field->value ? field->value->c_str() : nullptr;
}

bool AsciiTable::putFieldText(const char* text) {
    AsciiField* field = currentField();
    if (field == nullptr || text == nullptr) return false;
    try {
        field->value = std::string(text);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool AsciiTable::getFieldDescriptor(FieldDescriptor& descriptor) const {
    const AsciiField* field = currentField();
    if (field == nullptr) return false;
    if (descriptor.name != nullptr) {
        std::size_t length = std::min(field->name.size(), static_cast<std::size_t>(kAsciiMaxFieldNameLength));
        std::memcpy(descriptor.name, field->name.data(), length);
        descriptor.name[length] = '\0';
    }
    descriptor.number = field->number;
    descriptor.keyFlag = 0;
    descriptor.length = field->length;
    descriptor.type = field->numeric ? kFieldNumeric : kFieldCharacter;
    if (descriptor.picture != nullptr) {
        char picture[kPictureSize];
        std::snprintf(picture, sizeof picture, field->numeric ? kNumericPictureFormat : kCharacterPictureFormat,
                      static_cast<int>(field->length));
        std::strcpy(descriptor.picture, picture);
    }
    return true;
}

bool AsciiTable::addField(const FieldDescriptor& descriptor) {
    AsciiField field;
    field.name = descriptor.name ? descriptor.name : "";
    field.number = nextFieldNumber();
    field.numeric = descriptor.type != kFieldCharacter;
    field.length = descriptor.length;
    std::size_t at = fields_.empty() ? 0 : cursor_ + 1;
    fields_.insert(fields_.begin() + static_cast<std::ptrdiff_t>(at), std::move(field));
    cursor_ = at;
    return true;
}
