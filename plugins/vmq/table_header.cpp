#include "plugins/vmq/table_header.h"

#include "plugins/vmq/byte_order.h"
#include "plugins/vmq/file_access.h"
#include "plugins/vmq/file_names.h"
#include "plugins/vmq/today.h"
#include "plugins/vmq/type_flags.h"
#include "plugins/vmq/vmq_format.h"
#include "plugins/vmq/vmq_status.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace vmq {

bool isFoxVersion(std::uint8_t version) {
    return version == kFoxPro2Memo || version == kVisualFox || version == kVisualFoxAuto || version == kVisualFoxVar;
}

namespace {

bool isVisualFox(std::uint8_t version) {
    return version == kVisualFox || version == kVisualFoxAuto || version == kVisualFoxVar;
}

bool knownVersion(std::uint8_t version) {
    return version == kDbase3 || version == kDbase3Memo || version == kDbase4 || version == kDbase4Memo ||
           isFoxVersion(version);
}

// Kind, flags and buffer width of a stored field; fields of other types are carried as raw bytes.
void classify(FieldLayout& field, std::uint8_t version) {
    field.kind = FieldKind::Other;
    field.typeFlags = 0;
    field.bufferWidth = field.fileWidth;
    switch (field.typeLetter) {
        case 'C':
            field.kind = FieldKind::Character;
            field.typeFlags = kFieldCharacter;
            break;
        case 'N': case 'F':
            field.kind = FieldKind::Numeric;
            field.typeFlags = numericFlags(field.decimals);
            break;
        case 'D':
            if (field.fileWidth != kDateWidth) break;
            field.kind = FieldKind::Date;
            field.typeFlags = kFieldDate;
            field.bufferWidth = kDateTextWidth;
            break;
        case 'L':
            if (field.fileWidth != kLogicalWidth) break;
            field.kind = FieldKind::Logical;
            field.typeFlags = kFieldLogical;
            break;
        case 'M':
            if (isVisualFox(version) && field.fileWidth == kBinaryMemoWidth) {
                field.kind = FieldKind::BinaryMemo;
            } else if (field.fileWidth >= 1 && field.fileWidth <= kMemoReferenceWidth) {
                field.kind = FieldKind::Memo;
            } else {
                break;
            }
            field.typeFlags = kFieldMemo;
            field.bufferWidth = kMemoReferenceWidth;
            break;
        default:
            break;
    }
    if (field.kind == FieldKind::Memo || field.kind == FieldKind::BinaryMemo || field.kind == FieldKind::Other)
        field.keyed = false;
}

}  // namespace

std::int16_t readTableCounts(int file, TableCounts& counts) {
    counts = TableCounts {};
    std::int64_t size = sizeOf(file);
    if (size < 0) return kStatusReadFault;
    if (size == 0) {
        counts.empty = true;
        return 0;
    }
    unsigned char header[kTableHeaderSize];
    if (size < static_cast<std::int64_t>(kTableHeaderSize)) return kStatusBadFormat;
    if (!readExactly(file, header, sizeof header, 0)) return kStatusReadFault;
    counts.version = header[kVersionOffset];
    counts.headerLength = getLittle16(header + kHeaderLengthOffset);
    counts.recordLength = getLittle16(header + kRecordLengthOffset);
    counts.headerCount = getLittle32(header + kCountOffset);
    if (!knownVersion(counts.version) || counts.headerLength < kTableHeaderSize + kDescriptorSize ||
        counts.recordLength < 2 || counts.headerLength > static_cast<std::uint64_t>(size)) {
        return kStatusBadFormat;
    }
    std::uint64_t complete = (static_cast<std::uint64_t>(size) - counts.headerLength) / counts.recordLength;
    counts.present = static_cast<std::uint32_t>(std::min<std::uint64_t>(complete, counts.headerCount));
    return 0;
}

std::int16_t layoutFromHeader(const unsigned char* bytes, std::size_t size, TableLayout& layout) {
    layout = TableLayout {};
    if (size < kTableHeaderSize) return kStatusBadFormat;
    layout.version = bytes[kVersionOffset];
    layout.headerLength = getLittle16(bytes + kHeaderLengthOffset);
    layout.fileRecordLength = getLittle16(bytes + kRecordLengthOffset);
    if (!knownVersion(layout.version) || layout.headerLength > size || layout.fileRecordLength < 2)
        return kStatusBadFormat;
    std::uint32_t end = layout.headerLength;
    if (isVisualFox(layout.version) && end >= kTableHeaderSize + kVisualFoxBacklinkSize) end -= kVisualFoxBacklinkSize;
    std::uint32_t fileOffset = 1;
    std::uint32_t bufferOffset = 1;
    for (std::uint32_t at = kTableHeaderSize; at + kDescriptorSize <= end; at += kDescriptorSize) {
        const unsigned char* descriptor = bytes + at;
        if (descriptor[0] == kFieldTerminator || descriptor[0] == 0) break;
        FieldLayout field;
        field.name.assign(reinterpret_cast<const char*>(descriptor),
                          strnlen(reinterpret_cast<const char*>(descriptor), kDescriptorNameSize));
        field.typeLetter = static_cast<char>(std::toupper(descriptor[kDescriptorTypeOffset]));
        field.fileWidth = descriptor[kDescriptorLengthOffset];
        field.decimals = descriptor[kDescriptorDecimalsOffset];
        field.keyed = descriptor[kDescriptorIndexFlagOffset] != 0;
        classify(field, layout.version);
        field.fileOffset = fileOffset;
        field.bufferOffset = bufferOffset;
        fileOffset += field.fileWidth;
        bufferOffset += field.bufferWidth;
        if (fileOffset > layout.fileRecordLength) return kStatusBadFormat;
        layout.fields.push_back(field);
    }
    if (layout.fields.empty()) return kStatusBadFormat;
    layout.bufferRecordLength = bufferOffset;
    return 0;
}

std::int16_t readLayout(int file, TableLayout& layout, TableCounts& counts) {
    layout = TableLayout {};
    if (std::int16_t status = readTableCounts(file, counts); status != 0 || counts.empty) return status;
    std::vector<unsigned char> header(counts.headerLength);
    if (!readExactly(file, header.data(), header.size(), 0)) return kStatusReadFault;
    return layoutFromHeader(header.data(), header.size(), layout);
}

void fitFieldNames(std::vector<NewField>& fields) {
    std::vector<std::string> taken;
    auto isTaken = [&taken](const std::string& name) {
        return std::any_of(taken.begin(), taken.end(),
                           [&name](const std::string& other) { return sameNameIgnoringCase(other, name); });
    };
    for (std::size_t i = 0; i < fields.size(); ++i) {
        std::string name = fields[i].name.substr(0, kLongestName);
        if (name.empty()) name = "FIELD" + std::to_string(i + 1);
        for (unsigned suffix = 1; isTaken(name); ++suffix) {
            std::string tail = "_" + std::to_string(suffix);
            name = fields[i].name.substr(0, kLongestName - tail.size()) + tail;
        }
        taken.push_back(name);
        fields[i].name = name;
    }
}

std::vector<unsigned char> newTableHeader(std::uint8_t version, const std::vector<NewField>& fields) {
    std::uint32_t headerLength = kTableHeaderSize + kDescriptorSize * static_cast<std::uint32_t>(fields.size()) + 1;
    std::vector<unsigned char> bytes(headerLength + 1, 0);
    std::uint32_t recordLength = 1;
    for (const NewField& field : fields) recordLength += field.width;
    HeaderDate date = today();
    bytes[kVersionOffset] = version;
    bytes[kDateOffset] = date.year;
    bytes[kDateOffset + 1] = date.month;
    bytes[kDateOffset + 2] = date.day;
    putLittle32(&bytes[kCountOffset], 0);
    putLittle16(&bytes[kHeaderLengthOffset], static_cast<std::uint16_t>(headerLength));
    putLittle16(&bytes[kRecordLengthOffset], static_cast<std::uint16_t>(recordLength));
    unsigned char* descriptor = &bytes[kTableHeaderSize];
    for (const NewField& field : fields) {
        std::memcpy(descriptor, field.name.data(), std::min<std::size_t>(field.name.size(), kLongestName));
        descriptor[kDescriptorTypeOffset] = static_cast<unsigned char>(field.typeLetter);
        descriptor[kDescriptorLengthOffset] = static_cast<unsigned char>(field.width);
        descriptor[kDescriptorDecimalsOffset] = field.decimals;
        descriptor[kDescriptorIndexFlagOffset] = field.keyed ? 1 : 0;
        descriptor += kDescriptorSize;
    }
    bytes[headerLength - 1] = kFieldTerminator;
    bytes[headerLength] = kEndOfFile;
    return bytes;
}

}  // namespace vmq
