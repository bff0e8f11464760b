#include "quillmox/ascii/ascii_table.h"

#include "platform/file/descriptor_io.h"
#include "platform/file/file_system.h"
#include "platform/text/ascii_text.h"
#include "quillmox/ascii/code_page_converter.h"
#include "quillmox/ascii/delimited_record.h"
#include "quillmox/ascii/file_messages.h"
#include "quillmox/ascii/side_files.h"
#include "quillmox/driver/value_notes.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr std::size_t kPictureSize = 16;

// The two counters shared by all text tables of the program: the number in generated field names
// ("FIELD_%d") and the field numbers. Each starts at 1 and is never reset, so the fields of a second
// text file opened in the same run continue the numbering of the first.
constexpr const char* kGeneratedFieldNameFormat = "FIELD_%d";
std::int32_t nameCounter = 1;
std::int32_t numberCounter = 1;

std::string nextGeneratedFieldName() {
    char name[32];
    std::snprintf(name, sizeof name, kGeneratedFieldNameFormat, static_cast<int>(nameCounter++));
    return name;
}

std::int32_t nextFieldNumber() { return numberCounter++; }

// A value as the table stores it: a zero-terminated text, so a zero byte in it becomes "?".
void storeValue(AsciiField& field, std::string_view text) {
    field.lent = {};
    std::optional<std::string>& value = field.value;
    if (!value)
        value.emplace();
    value->assign(text);
    if (value->find('\0') == std::string::npos)
        return;
    std::replace(value->begin(), value->end(), '\0', kLackingCharacter);
    noteValueChange(kValueCharacterLacking);
}

// Appends a fixed-length value filled with blanks to the field's length (after a character value,
// before a numeric one) and cut to it; in a UTF-8 text the length counts characters. A line end,
// which the line cannot hold, is written as a blank, and so is a Ctrl-Z.
void appendFixedValue(std::string& line, std::string_view value, const AsciiField& field, bool utf8) {
    const std::size_t start = line.size();
    bool lineBreak = false;
    bool unwritable = false;
    std::size_t characters = 0;
    std::size_t at = 0;
    for (; at < value.size() && characters < field.length; ++characters) {
        const char c = value[at];
        if (c == '\r' || c == '\n') {
            at += c == '\r' && at + 1 < value.size() && value[at + 1] == '\n' ? 2 : 1;
            lineBreak = true;
            line += ' ';
        } else if (c == kCtrlZ) {
            ++at;
            unwritable = true;
            line += ' ';
        } else {
            const std::size_t bytes = utf8 ? utf8CharacterBytes(value.substr(at)) : 1;
            line.append(value.substr(at, bytes));
            at += bytes;
        }
    }
    if (!trimBlanks(value.substr(at)).empty())
        noteValueChange(kValueCut);
    if (lineBreak)
        noteValueChange(kValueLineBreakBlank);
    if (unwritable)
        noteValueChange(kValueUnwritable);
    line.insert(field.numeric ? start : line.size(), field.length - characters, ' ');
}

}  // namespace

PrivateFieldCounters::PrivateFieldCounters() : names_(nameCounter), numbers_(numberCounter) {
    nameCounter = 1;
    numberCounter = 1;
}

PrivateFieldCounters::~PrivateFieldCounters() {
    nameCounter = names_;
    numberCounter = numbers_;
}

AsciiTable::AsciiTable(const char* fileName, const AsciiOptions& options, Access access)
    : fileName_(fileName), options_(options) {
    opened_ = file_.open(fileName, access == Access::readOnly ? TextFile::Mode::readOnly : TextFile::Mode::readWrite);
    if (!opened_) {
        showCannotOpen(fileName);
        return;
    }
    takeTextEncoding();
    if (options_.layout == kLayoutFixedLength)
        buildFixedFields();
    else
        buildDelimitedFields();
    file_.clearError();
    useValueCodePage(kCodePageWindowsAnsi);
}

void AsciiTable::takeTextEncoding() {
    // A text chosen UTF-16 is so unless a byte order mark says otherwise; a byte order mark says its
    // character set whatever the choice. A UTF-16 text is read and written as UTF-8, behind its mark.
    if (options_.codePage == kCodePageUtf16 && file_.encoding() == TextFile::Encoding::bytes)
        file_.takeEncoding(TextFile::Encoding::utf16Little);
    textCodePage_ = file_.startsWithByteOrderMark() ? kCodePageUtf8 : options_.codePage;
}

void AsciiTable::useValueCodePage(std::int32_t codePage) {
    if (codePage == 0)
        codePage = kCodePageWindowsAnsi;
    reading_.convertBetween(textCodePage_, codePage);
    writing_.convertBetween(codePage, textCodePage_);
    // Names from the file's first line are text of the file's; the others are the program's own.
    // Two names the conversion makes alike are kept apart again.
    const std::size_t named = std::min(namesRead_.size(), fields_.size());
    for (std::size_t i = 0; i < named; ++i)
        fields_[i].name.clear();
    for (std::size_t i = 0; i < named; ++i) {
        std::string name = namesRead_[i];
        reading_.convert(name, scratch_);
        fields_[i].name = uniqueName(std::move(name));
    }
}

std::size_t AsciiTable::textLength(std::string_view text) const {
    return textCodePage_ == kCodePageUtf8 ? utf8Length(text) : text.size();
}

void AsciiTable::survey(bool measuring) {
    counted_ = true;
    measured_ = measured_ || measuring;
    if (!opened_)
        return;
    // What a value holds that reading changes is told when the run reads its record.
    const ValueNoteScope silent(nullptr, nullptr);
    const TextFile::ReadPosition kept = file_.readPosition();
    file_.rewind();
    recordCount_ = 0;
    if (options_.layout == kLayoutFixedLength)
        countLines();
    else if (measuring)
        measureDelimitedFields();
    else
        countDelimitedRecords();
    file_.clearError();
    file_.returnTo(kept);
}

void AsciiTable::countLines() {
    std::string nothing;
    while (recordCount_ < UINT32_MAX && file_.readLine(nothing, 0))
        ++recordCount_;
}

void AsciiTable::widen(std::size_t field, std::size_t length) {
    length = std::min<std::size_t>(length, UINT16_MAX);
    if (length > fields_[field].length)
        fields_[field].length = static_cast<std::uint16_t>(length);
}

void AsciiTable::countDelimitedRecords() {
    // Without a first record there is none. The records are counted as they are read, but for their
    // values' sizes, which count nothing: one for each field, so that a record of as many values is
    // read whole from the bytes at hand.
    if (fields_.empty())
        return;
    std::vector<std::size_t> sizes(fields_.size());
    if (namesLinePresent_)
        skipNamesLine();
    while (recordCount_ < UINT32_MAX && measureDelimitedRecord(file_, format(), sizes))
        ++recordCount_;
}

void AsciiTable::measureDelimitedFields() {
    if (fields_.empty())
        return;
    if (namesLinePresent_)
        skipNamesLine();
    if (textCodePage_ == kCodePageUtf8) {
        // A length in characters.
        std::vector<CharacterCount> lengths(fields_.size());
        while (recordCount_ < UINT32_MAX && measureDelimitedRecord(file_, format(), lengths)) {
            for (std::size_t i = 0; i < fields_.size(); ++i)
                widen(i, lengths[i].characters());
            ++recordCount_;
        }
        return;
    }
    std::vector<std::size_t> sizes(fields_.size());
    while (recordCount_ < UINT32_MAX && measureDelimitedRecord(file_, format(), sizes)) {
        for (std::size_t i = 0; i < fields_.size(); ++i)
            widen(i, sizes[i]);
        ++recordCount_;
    }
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
        appendField(kSingleFieldName, false, static_cast<std::uint16_t>(textLength(first)));
        break;
    }
    case SideFileStatus::unreadable: break;
    }
    for (const AsciiField& field : fields_)
        lineLimit_ += field.length;
    // Enough of a line beyond its fields to see whether anything stands there.
    lineLimit_ = (lineLimit_ + kSingleFieldLimit) * (textCodePage_ == kCodePageUtf8 ? kUtf8MostBytes : 1);
}

void AsciiTable::skipNamesLine() {
    skipEmptyLines();
    std::vector<std::size_t> none;
    measureDelimitedRecord(file_, format(), none);
}

void AsciiTable::skipEmptyLines() {
    while (file_.takeLineEnd()) {
    }
}

void AsciiTable::buildDelimitedFields() {
    file_.rewind();
    const bool named = holdsNames();
    // The names are on the first line that holds anything.
    if (named)
        skipEmptyLines();
    if (!readDelimitedRecord(file_, format(), values_, true))
        return;
    for (const std::string& value : values_)
        appendField(named ? namedField(value) : nextGeneratedFieldName(), false, 1);
    if (named)
        for (const AsciiField& field : fields_)
            namesRead_.push_back(field.name);
    values_.resize(fields_.size());
    namesLinePresent_ = named;
    // The first record's lengths are known already.
    if (!named)
        for (std::size_t i = 0; i < fields_.size(); ++i)
            widen(i, textLength(values_[i]));
}

std::string AsciiTable::namedField(std::string_view text) const {
    // A name keeps its letters (those beyond ASCII too), digits and underscores: blanks, signs and
    // control characters would make a name no table takes.
    std::string name;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            byte == '_' || byte >= 0x80)
            name += c;
    }
    name.resize(std::min(name.size(), static_cast<std::size_t>(kAsciiMaxFieldNameLength)));
    return name.empty() ? nextGeneratedFieldName() : uniqueName(std::move(name));
}

std::string AsciiTable::uniqueName(std::string name) const {
    // Two fields of one name could not be told apart: a later one gets a number after it.
    const std::string given = name;
    for (int copy = 2; fieldPosition(name.c_str()) >= 0; ++copy) {
        const std::string suffix = "_" + std::to_string(copy);
        name = given.substr(0, kAsciiMaxFieldNameLength - suffix.size()) + suffix;
    }
    return name;
}

bool AsciiTable::writeNamesLine() {
    std::string* waiting = file_.startLine();
    if (waiting == nullptr)
        return false;
    std::string& line = *waiting;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (i > 0)
            line += options_.separator;
        converted_ = fields_[i].name;
        writing_.convert(converted_, scratch_);
        appendDelimitedValue(line, converted_, options_.delimiter != 0, format());
    }
    namesLinePresent_ = true;
    return file_.endLine();
}

bool AsciiTable::readRecord() {
    if (fields_.empty())
        return false;
    if (options_.layout == kLayoutFixedLength) {
        if (!file_.readLine(line_, lineLimit_)) {
            file_.clearError();
            return false;
        }
        const std::string_view line(line_);
        const bool utf8 = textCodePage_ == kCodePageUtf8;
        std::size_t offset = 0;
        for (AsciiField& field : fields_) {
            const std::string_view rest = line.substr(std::min(offset, line.size()));
            const std::size_t length =
                utf8 ? utf8Prefix(rest, field.length) : std::min<std::size_t>(field.length, rest.size());
            storeValue(field, rest.substr(0, length));
            reading_.convert(*field.value, scratch_);
            offset += length;
        }
        // What stands past the last field is left out, and told unless it is blanks.
        if (!trimBlanks(line.substr(std::min(offset, line.size()))).empty())
            noteValueChange(kValueLineBeyondFields);
        return true;
    }
    // The values are read into the fields' own, which keep their room from record to record.
    slots_.resize(fields_.size());
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (!fields_[i].value)
            fields_[i].value.emplace();
        slots_[i] = &*fields_[i].value;
    }
    if (!readDelimitedRecord(file_, format(), slots_)) {
        file_.clearError();
        return false;
    }
    for (AsciiField& field : fields_) {
        field.lent = {};
        reading_.convert(*field.value, scratch_);
    }
    return true;
}

bool AsciiTable::firstRecord() {
    file_.rewind();
    recordNumber_ = 0;
    if (holdsNames() && namesLinePresent_)
        skipNamesLine();
    if (readRecord())
        return true;
    noteCutShort();
    return false;
}

bool AsciiTable::nextRecord() {
    if (!readRecord()) {
        noteCutShort();
        return false;
    }
    ++recordNumber_;
    return true;
}

void AsciiTable::noteCutShort() {
    if (!file_.cutShort() || cutShortShown_)
        return;
    showCutShort(fileName_.c_str());
    cutShortShown_ = true;
}

bool AsciiTable::writeRecord() {
    if (fields_.empty() || !opened_)
        return false;
    if (holdsNames() && !namesLinePresent_ && !wrote(writeNamesLine()))
        return false;
    std::string* waiting = file_.startLine();
    if (waiting == nullptr)
        return wrote(false);
    if (options_.layout == kLayoutFixedLength)
        putFixedLengthValues(*waiting);
    else
        putDelimitedValues(*waiting);
    return wrote(file_.endLine());
}

std::string_view AsciiTable::converted(std::string_view value) {
    if (!writing_.changes(value))
        return value;
    converted_.assign(value);
    writing_.convert(converted_, scratch_);
    return converted_;
}

void AsciiTable::putFixedLengthValues(std::string& line) {
    const bool utf8 = textCodePage_ == kCodePageUtf8;
    for (AsciiField& field : fields_)
        appendFixedValue(line, converted(takeValue(field)), field, utf8);
}

void AsciiTable::putDelimitedValues(std::string& line) {
    const DelimitedFormat delimitedFormat = format();
    // A value goes into UTF-8 as it is written where the format lets it; any other conversion is
    // made before.
    const CodePageTables* utf8 = writesInUtf8(delimitedFormat) ? writing_.toUtf8Tables() : nullptr;
    if (utf8 != nullptr)
        putDelimitedLine<true>(line, delimitedFormat, utf8);
    else
        putDelimitedLine<false>(line, delimitedFormat, nullptr);
}

template <bool ToUtf8>
void AsciiTable::putDelimitedLine(std::string& line, const DelimitedFormat& delimitedFormat,
                                  const CodePageTables* utf8) {
    const bool converting = !ToUtf8 && writing_.converts();
    const std::size_t longest = ToUtf8 ? utf8->longestUtf8() : 1;
    const bool numbersPlain = options_.characterFieldsOnly == 1;
    // The line is written into room made as much as the last record took while it was written,
    // then cut to what it took; a value that needs more makes more. (Not the longest so far: one
    // long memo would have every later line fill its room.)
    const std::size_t start = line.size();
    line.resize(start + lineRoom_);
    char* out = line.data() + start;
    const char* end = line.data() + line.size();
    std::size_t reach = 0;  // how far from the start the room the values took reached
    for (AsciiField& field : fields_) {
        std::string_view value = takeValue(field);
        if (converting)
            value = converted(value);
        if (!field.whole)
            value = trimBlanks(value);
        const std::size_t room = delimitedRoom(value, longest) + 1;
        if (room > static_cast<std::size_t>(end - out)) {
            const auto at = static_cast<std::size_t>(out - line.data());
            line.resize(at + room);
            out = line.data() + at;
            end = line.data() + line.size();
        }
        reach = std::max(reach, static_cast<std::size_t>(out - line.data()) - start + room);
        if (&field != fields_.data())
            *out++ = delimitedFormat.separator;
        out = putDelimitedValue<ToUtf8>(out, value, !(numbersPlain && field.numeric), delimitedFormat, utf8);
    }
    lineRoom_ = reach;
    line.resize(static_cast<std::size_t>(out - line.data()));
}

bool AsciiTable::writeNamesWhenNone() {
    if (!opened_ || fields_.empty() || !holdsNames() || namesLinePresent_)
        return true;
    return wrote(writeNamesLine());
}

bool AsciiTable::setRecordsAside(bool replacing) {
    if (!opened_ || !wrote(file_.setAside(replacing)))
        return false;
    // Records in place of the file's own start with the names again.
    if (replacing)
        namesLinePresent_ = false;
    return true;
}

bool AsciiTable::finishWrites() {
    if (!opened_)
        return true;
    const bool setAside = file_.settingAside();
    const bool released = file_.release();
    const int error = errno;
    if (wrote(released))
        return true;
    // The system's reason came first; this tells what became of the file, unless another program
    // changed it, which the reason told.
    if (setAside && error != kFileChangedByAnotherProgram)
        showLeftAsItWas(fileName_.c_str());
    return false;
}

bool AsciiTable::wrote(bool written) {
    if (written)
        return true;
    if (!writeErrorShown_)
        showWriteError(fileName_.c_str(), errno);
    writeErrorShown_ = true;
    return false;
}

bool AsciiTable::eraseAllRecords() {
    // The records written in place of the old ones are in its encoding still.
    const TextFile::Encoding encoding = file_.encoding();
    file_.close();
    opened_ = file_.open(fileName_.c_str(), TextFile::Mode::emptied);
    namesLinePresent_ = false;
    if (!opened_)
        showCannotOpen(fileName_.c_str());
    else
        file_.takeEncoding(encoding);
    return opened_;
}

bool AsciiTable::firstField() {
    cursor_ = 0;
    return !fields_.empty();
}

bool AsciiTable::nextField() {
    if (cursor_ + 1 >= fields_.size())
        return false;
    ++cursor_;
    return true;
}

bool AsciiTable::selectField(const char* name) { return selectFieldAt(fieldPosition(name)); }

int AsciiTable::fieldPosition(const char* name) const {
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name == name)
            return static_cast<int>(i);
    return -1;
}

std::string AsciiTable::fieldName() const {
    const AsciiField* field = currentField();
    return field ? field->name : std::string();
}

int AsciiTable::fieldCount() {
    if (!fields_.empty())
        cursor_ = fields_.size() - 1;
    return static_cast<int>(fields_.size());
}

bool AsciiTable::getFieldText(char* out, std::size_t size) const {
    const AsciiField* field = currentField();
    if (out == nullptr || size == 0 || field == nullptr || !hasValue(*field))
        return false;
    const std::string_view text = valueOf(*field);
    const std::size_t length = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
    return true;
}

const char* AsciiTable::fieldText() const {
    const AsciiField* field = currentField();
    if (field && field->lent.data())
        return field->lent.data();
    return field && field->value ? field->value->c_str() : nullptr;
}

bool AsciiTable::putFieldText(const char* text) {
    AsciiField* field = currentField();
    if (field == nullptr || text == nullptr)
        return false;
    field->lent = {};
    try {
        // The value keeps its room from record to record.
        if (field->value)
            field->value->assign(text);
        else
            field->value.emplace(text);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

const std::vector<std::string_view>* AsciiTable::recordTexts() {
    texts_.resize(fields_.size());
    for (std::size_t i = 0; i < fields_.size(); ++i)
        texts_[i] = fields_[i].value || fields_[i].lent.data() ? valueOf(fields_[i]) : "";
    return &texts_;
}

bool AsciiTable::getFieldDescriptor(FieldDescriptor* descriptor) {
    if (descriptor == nullptr)
        return false;
    if (options_.layout == kLayoutDelimited && !measured_ && currentField() != nullptr)
        survey(true);
    return describeKnown(*descriptor);
}

bool AsciiTable::linkAttributes(FieldAttributes& out) {
    FieldDescriptor descriptor{};
    if (!describeKnown(descriptor))
        return false;
    out = attributesOf(descriptor);
    return true;
}

bool AsciiTable::describeKnown(FieldDescriptor& descriptor) const {
    const AsciiField* field = currentField();
    if (field == nullptr)
        return false;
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

bool AsciiTable::forgetFields() {
    if (keepsItsLayout())
        return false;
    // The fields given from now on have their lengths; the file's values measure none of them.
    measured_ = true;
    fields_.clear();
    namesRead_.clear();
    values_.clear();
    cursor_ = 0;
    return true;
}

bool AsciiTable::lockForWriting() {
    // A run that puts its new content in place between the lock and the open leaves the name to
    // another file than the one locked: the lock is taken again on that one.
    for (int attempt = 0; attempt < kOutputLockAttempts; ++attempt) {
        if (!lockOutput(lock_, fileName_))
            return false;
        if (!opened_)
            return true;
        opened_ = file_.reopen();
        if (!opened_) {
            lock_.release();
            showCannotOpen(fileName_.c_str());
            return false;
        }
        if (lock_.holds(file_.descriptor())) {
            // Its records are counted again, from the file as it is now, in its encoding.
            takeTextEncoding();
            struct stat status {};
            counted_ = false;
            namesLinePresent_ =
                namesLinePresent_ && descriptorStatusOf(file_.descriptor(), status) && status.st_size != 0;
            return true;
        }
        lock_.release();
    }
    tellOutputInUse(fileName_);
    return false;
}

bool AsciiTable::prepareForRecords(bool replacing) {
    if (setRecordsAside(replacing))
        return true;
    lock_.release();
    return false;
}

bool AsciiTable::release() {
    const bool released = finishWrites();
    lock_.release();
    return released;
}

bool AsciiTable::releaseLeavingItAsItWas() {
    file_.drop();
    lock_.release();
    return true;
}

bool AsciiTable::addField(const FieldDescriptor& descriptor) {
    measured_ = true;
    AsciiField field;
    field.name = descriptor.name ? descriptor.name : "";
    field.number = nextFieldNumber();
    field.numeric = descriptor.type != kFieldCharacter;
    field.whole = descriptor.type == kFieldMemo;
    field.length = descriptor.length;
    std::size_t at = fields_.empty() ? 0 : cursor_ + 1;
    fields_.insert(fields_.begin() + static_cast<std::ptrdiff_t>(at), std::move(field));
    cursor_ = at;
    return true;
}
