// The data-file functions of the driver: capabilities, header and record count, file names, a table's
// code page and whether it may be changed.
#include "plugins/vmq/vmq_driver.h"

#include "plugins/vmq/code_page.h"
#include "plugins/vmq/file_access.h"
#include "plugins/vmq/file_names.h"
#include "plugins/vmq/status_text.h"
#include "plugins/vmq/table_header.h"
#include "plugins/vmq/table_index.h"
#include "plugins/vmq/type_flags.h"
#include "plugins/vmq/vmq_format.h"
#include "plugins/vmq/vmq_status.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace vmq;

namespace {

constexpr std::uint8_t kLongestPicture = 10;
constexpr std::uint16_t kKeyTextSize = kMaxFieldWidth;

char* copyText(const std::string& text, AllocateCallback allocate) {
    auto* copy = static_cast<char*>(allocate(kAllocateBlock, static_cast<std::int16_t>(text.size() + 1)));
    if (copy != nullptr)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

std::string pictureOf(const FieldLayout& field) {
    return std::to_string(field.bufferWidth) + ((field.typeFlags & kFieldNumeric) != 0 ? "#" : "X");
}

// The stored letter for a field another format's letter describes: level 7's binary numbers and
// timestamps become those of Visual FoxPro.
char storableLetter(char letter) {
    switch (letter) {
    case '+': return 'I';
    case 'O': return 'B';
    case '@': return 'T';
    default: return letter;
    }
}

// The stored form of a binary or variable-length field, by the letter its flags carry.
NewField lettered(NewField field, char letter, std::uint32_t width, const FieldDescriptor& descriptor) {
    if ((descriptor.type & kFieldBinaryValue) != 0) {
        // Pictures and blobs stay what they are; dBASE's binary and OLE fields become Visual FoxPro's.
        field.typeLetter = letter == 'P' || letter == 'W' ? letter : 'G';
        field.width = kBinaryMemoWidth;
        field.keyed = false;
        return field;
    }
    field.typeLetter = storableLetter(letter);
    switch (field.typeLetter) {
    case 'I': field.width = kIntegerWidth; break;
    case 'B':
        field.width = kDoubleWidth;
        field.decimals = std::min<std::uint8_t>(descriptor.decimals, kMaxNumericDecimals);
        break;
    case 'Y':
        field.width = kCurrencyWidth;
        field.decimals = kCurrencyDecimals;
        break;
    case 'T': field.width = kDateTimeWidth; break;
    case 'V':
    case 'Q': field.width = std::min(width, kMaxFieldWidth); break;
    case 'C': field.width = width; break;  // a long character field of Clipper or FoxBase
    default:
        field.typeLetter = 'G';
        field.width = kBinaryMemoWidth;
        break;
    }
    field.keyed = field.keyed && field.typeLetter != 'G';
    return field;
}

// The stored form of a field the engine describes.
NewField storedFieldOf(const FieldDescriptor& descriptor) {
    NewField newField;
    newField.name = descriptor.name != nullptr ? descriptor.name : "";
    newField.nullable = (descriptor.type & kNullableBit) != 0;
    newField.keyed = descriptor.keyFlag != 0;
    std::uint32_t width = std::clamp<std::uint32_t>(descriptor.length, 1, kMaxLongCharacterWidth);
    std::uint32_t low = descriptor.type & kFieldTextMask;
    const char letter = letterOf(descriptor.type);
    if ((descriptor.type & kUnknownTypeBit) != 0) {
        // A type this driver does not know keeps its letter and width, and its values their bytes.
        newField.typeLetter = letter != 0 ? letter : 'C';
        newField.width = std::min<std::uint32_t>(width, kMaxFieldWidth);
        newField.keyed = false;
    } else if (descriptor.type == kFieldMemo) {
        newField.typeLetter = 'M';
        newField.width = kMemoReferenceWidth;
        newField.keyed = false;
    } else if (letter != 0 && low != 0) {
        newField = lettered(newField, letter, width, descriptor);
    } else if (low == kFieldLogical) {
        newField.typeLetter = 'L';
        newField.width = kLogicalWidth;
    } else if (low & kFieldNumeric) {
        newField.typeLetter = 'N';
        newField.width = std::min(width, kMaxNumericWidth);
        newField.decimals = static_cast<std::uint8_t>(
            newField.width < 3 ? 0 : std::min<std::uint32_t>(descriptor.decimals, newField.width - 2));
    } else if (low & kFieldDate) {
        newField.typeLetter = 'D';
        newField.width = kDateWidth;
    } else {
        newField.typeLetter = 'C';
        newField.width = std::min(width, kMaxFieldWidth);
    }
    return newField;
}

bool needsVisualFox(const std::vector<NewField>& fields) {
    return std::any_of(fields.begin(), fields.end(),
                       [](const NewField& f) { return f.nullable || isVisualFoxLetter(f.typeLetter); });
}

// Visual FoxPro keeps memos as 32-bit block numbers and character fields within 254.
void fitToVisualFox(std::vector<NewField>& fields) {
    for (NewField& field : fields) {
        if (field.typeLetter == 'M')
            field.width = kBinaryMemoWidth;
        if (field.typeLetter == 'C')
            field.width = std::min(field.width, kMaxFieldWidth);
    }
}

// Visual FoxPro for fields only it stores; else a memo table is written for the memo file that will go
// with it: FoxPro when only a .fpt is there.
std::uint8_t versionFor(const char* fileName, const std::vector<NewField>& fields) {
    if (needsVisualFox(fields))
        return kVisualFox;
    bool hasMemo =
        std::any_of(fields.begin(), fields.end(), [](const NewField& field) { return field.typeLetter == 'M'; });
    if (!hasMemo)
        return kDbase3;
    if (fileName == nullptr)
        return kDbase3Memo;
    std::string folder = folderOf(fileName);
    std::string stem = withoutExtension(nameOf(fileName));
    bool fox = !findIgnoringCase(folder, stem + ".fpt").empty() && findIgnoringCase(folder, stem + ".dbt").empty();
    return fox ? kFoxPro2Memo : kDbase3Memo;
}

// Whether names count when fields are held to a layout's.
enum class Names { Same, Any };

// The layout the header value names when the fields given are still those of it, in order: their
// types and lengths, and their names too for a table being emptied, which keeps its version, types,
// widths and code page; whatever their names for a new table made from its structure.
const TableLayout* layoutOfFields(const std::uint32_t* header, const std::vector<FieldNode*>& nodes, Names names) {
    const TableLayout* layout = findLayout(*header);
    if (layout == nullptr)
        return nullptr;
    std::size_t at = 0;
    for (const FieldLayout& field : layout->fields) {
        if (field.kind == FieldKind::NullFlags)
            continue;
        if (at == nodes.size())
            return nullptr;
        const FieldDescriptor& given = *nodes[at++]->descriptor;
        if (names == Names::Same && (given.name == nullptr || field.name != given.name))
            return nullptr;
        if (field.typeFlags != given.type || field.bufferWidth != given.length)
            return nullptr;
    }
    return at == nodes.size() ? layout : nullptr;
}

// The names the engine gives the fields of a new table made from a layout, into its header bytes:
// a name that is the layout's keeps its descriptor's bytes (a level 7 name all its 32 characters);
// another one, made unique, takes its place.
void nameFields(const TableLayout& layout, const std::vector<FieldNode*>& nodes, std::vector<unsigned char>& bytes) {
    std::vector<std::string> names;
    names.reserve(nodes.size());
    for (const FieldNode* node : nodes)
        names.emplace_back(node->descriptor->name != nullptr ? node->descriptor->name : "");
    std::vector<std::string*> fitted;
    fitted.reserve(names.size());
    for (std::string& name : names)
        fitted.push_back(&name);
    fitNames(fitted, kDescriptorNameSize);
    const std::size_t nameSize = layout.level7 ? kLevel7NameSize : kDescriptorNameSize;
    std::size_t at = 0;
    for (const FieldLayout& field : layout.fields) {
        if (field.kind == FieldKind::NullFlags || at == names.size())
            continue;
        const std::string& name = names[at++];
        if (name == field.name || field.descriptorOffset + nameSize > bytes.size())
            continue;
        unsigned char* descriptor = bytes.data() + field.descriptorOffset;
        std::memset(descriptor, 0, nameSize);
        name.copy(reinterpret_cast<char*>(descriptor), nameSize);
    }
}

// Whether the file's header is that of the layout.
bool holdsLayout(int file, const TableLayout& layout) {
    TableLayout held;
    TableCounts counts;
    return readLayout(file, held, counts) == 0 && held == layout;
}

std::string countWords(std::uint32_t count) { return std::to_string(count) + (count == 1 ? " record" : " records"); }

// The field list the engine hands in, as nodes in order; false for a list the driver cannot take.
bool nodesOf(FieldNode** fields, std::vector<FieldNode*>& nodes) {
    FieldNode* node = *fields;
    do {
        if (node->descriptor == nullptr || nodes.size() == kMaxFields)
            return false;
        nodes.push_back(node);
        node = node->next;
    } while (node != nullptr && node != *fields);
    return true;
}

// Writes the header bytes over the file's (cutting off what was after them), reads the layout
// back, and tells the engine where its fields lie.
std::int16_t putHeader(int file, std::int64_t size, const std::vector<unsigned char>& bytes,
                       const std::vector<FieldNode*>& nodes, std::uint32_t* recordLength, std::uint32_t* header,
                       std::uint32_t* recordCount) {
    // The new header, its count 0 and the end mark after it, goes over the old one before the
    // records are cut off, so that a stop at any moment leaves the old table or the emptied one.
    if (!writeAt(file, bytes.data(), bytes.size(), 0) ||
        (static_cast<std::uint64_t>(size) > bytes.size() && !truncateTo(file, bytes.size())))
        return kStatusWriteFault;
    TableLayout layout;
    TableCounts counts;
    if (std::int16_t status = readLayout(file, layout, counts); status != 0)
        return status;
    std::size_t at = 0;
    for (const FieldLayout& field : layout.fields) {
        if (field.kind != FieldKind::NullFlags && at < nodes.size())
            nodes[at++]->offset = static_cast<std::int32_t>(field.bufferOffset);
    }
    *recordLength = layout.bufferRecordLength;
    *header = registerLayout(layout);
    *recordCount = 0;
    return 0;
}

// The text of a table's .cpg file, empty when it has none.
std::string codePageFileText(const char* fileName) {
    if (fileName == nullptr)
        return "";
    const int side = openFile(companionFileName(fileName, "cpg").c_str(), OpenMode::Read);
    if (side < 0)
        return "";
    char text[64] = {};
    const std::int64_t got = readAt(side, text, sizeof text - 1, 0);
    closeFile(side);
    return got > 0 ? std::string(text, static_cast<std::size_t>(got)) : "";
}

// A .cpg file beside the table with that text; false when it cannot be written.
bool writeCodePageFile(const char* fileName, const std::string& text) {
    const int side = openFile(companionFileName(fileName, "cpg").c_str(), OpenMode::Create);
    if (side < 0)
        return false;
    const bool written = writeAt(side, text.data(), text.size(), 0);
    closeFile(side);
    return written;
}

}  // namespace

std::int16_t GetFileCaps(FileCaps* caps) {
    if (caps == nullptr)
        return kStatusInvalidParameter;
    std::memset(caps, 0, sizeof *caps);
    caps->longestName = kDescriptorNameSize;  // a name may fill its 11 bytes
    caps->longestPicture = kLongestPicture;
    caps->addKeyTextSize = kKeyTextSize;
    caps->removeKeyTextSize = kKeyTextSize;
    caps->memoReferenceWidth = kMemoReferenceWidth;
    caps->trailingBytes = 0;
    return 0;
}

std::int16_t GetNumberofRecords(std::int16_t file, std::uint32_t* count) {
    if (count == nullptr)
        return kStatusInvalidParameter;
    TableCounts counts;
    if (std::int16_t status = readTableCounts(file, counts); status != 0)
        return status;
    *count = counts.present;
    return 0;
}

std::int16_t ReadHeader(std::int16_t file, const char* fileName, FieldNode** fields, std::uint32_t* recordLength,
                        std::uint32_t* header, std::uint32_t* recordCount, AllocateCallback allocate) {
    if (fields == nullptr || recordLength == nullptr || header == nullptr || recordCount == nullptr ||
        allocate == nullptr) {
        return kStatusInvalidParameter;
    }
    clearStatusText();
    TableLayout layout;
    TableCounts counts;
    if (std::int16_t status = readLayout(file, layout, counts); status != 0)
        return status;
    if (counts.present < counts.headerCount)
        warn("its header counts " + countWords(counts.headerCount) + ", but the file holds only " +
             countWords(counts.present) + "; " + (counts.present == 1 ? "that one is" : "those are") + " read");
    *fields = nullptr;
    *recordLength = counts.empty ? 0 : layout.bufferRecordLength;
    *header = counts.empty ? 0 : registerLayout(layout);
    *recordCount = counts.present;
    FieldNode* last = nullptr;
    std::int32_t number = 0;
    for (const FieldLayout& field : layout.fields) {
        if (field.kind == FieldKind::NullFlags)
            continue;
        auto* descriptor = static_cast<FieldDescriptor*>(allocate(kAllocateDescriptor, sizeof(FieldDescriptor)));
        auto* node = static_cast<FieldNode*>(allocate(kAllocateNode, sizeof(FieldNode)));
        if (descriptor == nullptr || node == nullptr)
            return kStatusNotEnoughMemory;
        descriptor->name = copyText(field.name, allocate);
        descriptor->picture = copyText(pictureOf(field), allocate);
        if (descriptor->name == nullptr || descriptor->picture == nullptr)
            return kStatusNotEnoughMemory;
        descriptor->number = ++number;
        descriptor->type = field.typeFlags;
        descriptor->length = static_cast<std::uint16_t>(field.bufferWidth);
        descriptor->decimals = (field.typeFlags & kFieldNumeric) != 0 ? decimalsOf(field.typeFlags) : 0;
        descriptor->keyFlag = field.keyed ? 1 : 0;
        node->descriptor = descriptor;
        node->offset = static_cast<std::int32_t>(field.bufferOffset);
        if (last == nullptr) {
            *fields = node;
        } else {
            last->next = node;
            node->previous = last;
        }
        node->next = *fields;
        (*fields)->previous = node;
        last = node;
    }
    return 0;
}

std::int16_t WriteHeader(std::int16_t file, const char* fileName, FieldNode** fields, std::uint32_t* recordLength,
                         std::uint32_t* header, std::uint32_t* recordCount) {
    if (fields == nullptr || *fields == nullptr || recordLength == nullptr || header == nullptr ||
        recordCount == nullptr) {
        return kStatusInvalidParameter;
    }
    std::int64_t size = sizeOf(file);
    if (size < 0)
        return kStatusReadFault;
    clearStatusText();
    std::vector<FieldNode*> nodes;
    if (!nodesOf(fields, nodes))
        return kStatusInvalidParameter;
    std::vector<NewField> newFields;
    newFields.reserve(nodes.size());
    for (const FieldNode* each : nodes)
        newFields.push_back(storedFieldOf(*each->descriptor));
    // A file with contents takes only the header of the table it holds: that table is emptied.
    const TableLayout* kept = layoutOfFields(header, nodes, Names::Same);
    if (size != 0 && (kept == nullptr || !holdsLayout(file, *kept)))
        return kStatusFileExists;
    std::vector<unsigned char> bytes;
    // A production index the driver keeps is emptied with the table, and the table keeps claiming it.
    TableIndex* index = nullptr;
    if (kept != nullptr && size != 0) {
        TableCounts counts;
        if (std::int16_t status = readTableCounts(file, counts); status != 0)
            return status;
        if (std::int16_t status = tableIndexFor(file, *kept, counts, index); status != 0)
            return status;
    }
    if (kept != nullptr) {
        bytes = emptiedTableHeader(*kept, index != nullptr);
    } else {
        const std::uint8_t version = versionFor(fileName, newFields);
        if (isVisualFoxVersion(version))
            fitToVisualFox(newFields);
        std::uint32_t length = 1;
        for (const NewField& each : newFields)
            length += each.width;
        if (length > kMaxRecordLength)
            return kStatusInvalidParameter;
        fitFieldNames(newFields);
        bytes = newTableHeader(version, newTableDriverByte(), newFields);
    }
    if (std::int16_t status = putHeader(file, size, bytes, nodes, recordLength, header, recordCount); status != 0)
        return status;
    // The index goes after the records are gone: a stop between leaves it behind the table.
    if (index != nullptr) {
        index->stale.clear();
        if (!index->index.empty())
            return notWritten(*index);
    }
    return 0;
}

std::int16_t WriteHeaderLike(std::int16_t file, const char* fileName, FieldNode** fields, std::uint32_t* recordLength,
                             std::uint32_t* header, std::uint32_t* recordCount, const std::uint32_t* sourceHeader,
                             const char* sourceFileName) {
    if (fields == nullptr || *fields == nullptr || recordLength == nullptr || header == nullptr ||
        recordCount == nullptr)
        return kStatusInvalidParameter;
    std::vector<FieldNode*> nodes;
    if (!nodesOf(fields, nodes))
        return kStatusInvalidParameter;
    // Fields that are no longer the source's are written as any new table's.
    const TableLayout* source = sourceHeader != nullptr ? layoutOfFields(sourceHeader, nodes, Names::Any) : nullptr;
    if (source == nullptr)
        return WriteHeader(file, fileName, fields, recordLength, header, recordCount);
    const std::int64_t size = sizeOf(file);
    if (size < 0)
        return kStatusReadFault;
    clearStatusText();
    if (size != 0)
        return kStatusFileExists;
    // The source's code page: its byte, else the one of its .cpg file where the format has a byte
    // for it; the .cpg file goes with the new table.
    TableLayout like = *source;
    const std::string codePageText = codePageFileText(sourceFileName);
    if (like.languageDriver == 0)
        like.languageDriver =
            codePageText.empty() ? newTableDriverByte() : driverByteOfCodePage(codePageOfCpgText(codePageText));
    std::vector<unsigned char> bytes = emptiedTableHeader(like, false);
    nameFields(like, nodes, bytes);
    if (std::int16_t status = putHeader(file, size, bytes, nodes, recordLength, header, recordCount); status != 0)
        return status;
    if (!codePageText.empty() && fileName != nullptr && !writeCodePageFile(fileName, codePageText))
        return kStatusWriteFault;
    return 0;
}

std::int16_t GetMemoFileName(char* nameBuffer) {
    if (nameBuffer == nullptr)
        return 0;
    std::string dataName(nameBuffer, strnlen(nameBuffer, kDriverNameBufferSize - 1));
    std::string memoName = memoFileNameFor(dataName, isFoxVersion(firstByteOf(dataName)));
    if (memoName.size() + 1 > static_cast<std::size_t>(kDriverNameBufferSize))
        return 0;
    std::memcpy(nameBuffer, memoName.c_str(), memoName.size() + 1);
    return 1;
}

std::int32_t GetIndexFileName(char* keyFileName, const char* dataFileName, FieldDescriptor* field) { return 0; }

std::int32_t GetTableCodePage(std::int16_t file, const char* fileName) {
    unsigned char header[kTableHeaderSize];
    if (readExactly(file, header, sizeof header, 0) && header[kLanguageDriverOffset] != 0)
        return codePageOfDriverByte(header[kLanguageDriverOffset]);
    // Other programs name the code page of a table whose byte says nothing in a .cpg file beside it.
    const std::string text = codePageFileText(fileName);
    return text.empty() ? 0 : codePageOfCpgText(text);
}

std::int16_t CheckTableChange(std::int16_t file) {
    clearStatusText();
    TableLayout layout;
    TableCounts counts;
    if (std::int16_t status = readLayout(file, layout, counts); status != 0)
        return status;
    TableIndex* index = nullptr;
    return tableIndexFor(file, layout, counts, index);
}
