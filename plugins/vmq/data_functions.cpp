// The data-file functions of the driver: capabilities, header and record count, file names.
#include "plugins/vmq/vmq_driver.h"

#include "plugins/vmq/file_access.h"
#include "plugins/vmq/file_names.h"
#include "plugins/vmq/table_header.h"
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
    if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

std::string pictureOf(const FieldLayout& field) {
    return std::to_string(field.bufferWidth) + (field.kind == FieldKind::Numeric ? "#" : "X");
}

// The stored form of a field the engine describes.
NewField specOf(const FieldDescriptor& descriptor) {
    NewField newField;
    newField.name = descriptor.name != nullptr ? descriptor.name : "";
    newField.keyed = descriptor.keyFlag != 0;
    std::uint32_t width = std::clamp<std::uint32_t>(descriptor.length, 1, kMaxFieldWidth);
    std::uint32_t low = descriptor.type & kFieldTextMask;
    if (descriptor.type == kFieldMemo) {
        newField.typeLetter = 'M';
        newField.width = kMemoReferenceWidth;
        newField.keyed = false;
    } else if (low == kFieldLogical) {
        newField.typeLetter = 'L';
        newField.width = kLogicalWidth;
    } else if (low & kFieldNumeric) {
        newField.typeLetter = 'N';
        newField.width = std::min(width, kMaxNumericWidth);
        newField.decimals = newField.width < 3 ? 0 : std::min<std::uint32_t>(descriptor.decimals, newField.width - 2);
    } else if (low & kFieldDate) {
        newField.typeLetter = 'D';
        newField.width = kDateWidth;
    } else {
        newField.typeLetter = 'C';
        newField.width = width;
    }
    return newField;
}

// A memo table is written for the memo file that will go with it: FoxPro when only a .fpt is there.
std::uint8_t versionFor(const char* fileName, bool hasMemo) {
    if (!hasMemo) return kDbase3;
    if (fileName == nullptr) return kDbase3Memo;
    std::string folder = folderOf(fileName);
    std::string stem = stemOf(nameOf(fileName));
    bool fox = !findIgnoringCase(folder, stem + ".fpt").empty() && findIgnoringCase(folder, stem + ".dbt").empty();
    return fox ? kFoxPro2Memo : kDbase3Memo;
}

}  // namespace

std::int16_t GetFileCaps(FileCaps* caps) {
    if (caps == nullptr) return kStatusInvalidParameter;
    std::memset(caps, 0, sizeof *caps);
    caps->longestName = kLongestName;
    caps->longestPicture = kLongestPicture;
    caps->addKeyTextSize = kKeyTextSize;
    caps->removeKeyTextSize = kKeyTextSize;
    caps->memoReferenceWidth = kMemoReferenceWidth;
    caps->trailingBytes = 0;
    return 0;
}

std::int16_t GetNumberofRecords(std::int16_t file, std::uint32_t* count) {
    if (count == nullptr) return kStatusInvalidParameter;
    TableCounts counts;
    if (std::int16_t status = readTableCounts(file, counts); status != 0) return status;
    *count = counts.present;
    return 0;
}

std::int16_t ReadHeader(std::int16_t file, const char* fileName, FieldNode** fields, std::uint32_t* recordLength,
                        std::uint32_t* header, std::uint32_t* recordCount, AllocateCallback allocate) {
    if (fields == nullptr || recordLength == nullptr || header == nullptr || recordCount == nullptr ||
        allocate == nullptr) {
        return kStatusInvalidParameter;
    }
    TableLayout layout;
    TableCounts counts;
    if (std::int16_t status = readLayout(file, layout, counts); status != 0) return status;
    *fields = nullptr;
    *recordLength = counts.empty ? 0 : layout.bufferRecordLength;
    *header = counts.empty ? 0 : registerLayout(layout);
    *recordCount = counts.present;
    FieldNode* last = nullptr;
    std::int32_t number = 0;
    for (const FieldLayout& field : layout.fields) {
        auto* descriptor = static_cast<FieldDescriptor*>(allocate(kAllocateDescriptor, sizeof(FieldDescriptor)));
        auto* node = static_cast<FieldNode*>(allocate(kAllocateNode, sizeof(FieldNode)));
        if (descriptor == nullptr || node == nullptr) return kStatusNotEnoughMemory;
        descriptor->name = copyText(field.name, allocate);
        descriptor->picture = copyText(pictureOf(field), allocate);
        if (descriptor->name == nullptr || descriptor->picture == nullptr) return kStatusNotEnoughMemory;
        descriptor->number = ++number;
        descriptor->type = field.typeFlags;
        descriptor->length = static_cast<std::uint16_t>(field.bufferWidth);
        descriptor->decimals = field.kind == FieldKind::Numeric ? field.decimals : 0;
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
    if (size < 0) return kStatusReadFault;
    if (size != 0) return kStatusFileExists;
    std::vector<NewField> newFields;
    std::vector<FieldNode*> nodes;
    std::uint32_t length = 1;
    FieldNode* node = *fields;
    do {
        if (node->descriptor == nullptr || newFields.size() == kMaxFields) return kStatusInvalidParameter;
        newFields.push_back(specOf(*node->descriptor));
        nodes.push_back(node);
        length += newFields.back().width;
        node = node->next;
    } while (node != nullptr && node != *fields);
    if (length > kMaxRecordLength) return kStatusInvalidParameter;
    fitFieldNames(newFields);
    bool hasMemo = std::any_of(newFields.begin(), newFields.end(), [](const NewField& s) { return s.typeLetter == 'M'; });
    std::vector<unsigned char> bytes = newTableHeader(versionFor(fileName, hasMemo), newFields);
    if (!writeAt(file, bytes.data(), bytes.size(), 0)) return kStatusWriteFault;
    TableLayout layout;
    TableCounts counts;
    if (std::int16_t status = readLayout(file, layout, counts); status != 0) return status;
    for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i]->offset = static_cast<std::int32_t>(layout.fields[i].bufferOffset);
    *recordLength = layout.bufferRecordLength;
    *header = registerLayout(layout);
    *recordCount = 0;
    return 0;
}

std::int16_t GetMemoFileName(char* nameBuffer) {
    if (nameBuffer == nullptr) return 0;
    std::string dataName(nameBuffer, strnlen(nameBuffer, kDriverNameBufferSize - 1));
    unsigned char version = 0;
    int file = openFile(dataName.c_str(), OpenMode::Read);
    if (file >= 0) {
        if (readAt(file, &version, 1, 0) != 1) version = 0;
        closeFile(file);
    }
    std::string memoName = memoFileNameFor(dataName, isFoxVersion(version));
    if (memoName.size() + 1 > static_cast<std::size_t>(kDriverNameBufferSize)) return 0;
    std::memcpy(nameBuffer, memoName.c_str(), memoName.size() + 1);
    return 1;
}

std::int32_t GetIndexFileName(char* keyFileName, const char* dataFileName, FieldDescriptor* field) {
    return 0;
}
