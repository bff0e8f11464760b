#include "plugins/vmq/table_header.h"

#include "platform/text/ascii_text.h"
#include "plugins/vmq/byte_order.h"
#include "plugins/vmq/field_text.h"
#include "plugins/vmq/file_access.h"
#include "plugins/vmq/file_names.h"
#include "plugins/vmq/record_codec.h"
#include "plugins/vmq/status_text.h"
#include "plugins/vmq/today.h"
#include "plugins/vmq/type_flags.h"
#include "plugins/vmq/vmq_format.h"
#include "plugins/vmq/vmq_status.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vmq {

bool isFoxVersion(std::uint8_t version) {
    return version == kFoxPro2Memo || version == kFoxPro2 || isVisualFoxVersion(version);
}

bool isVisualFoxVersion(std::uint8_t version) {
    return version == kVisualFox || version == kVisualFoxAuto || version == kVisualFoxVar;
}

bool isVisualFoxLetter(char letter) { return std::strchr("IBYTVQGPW", letter) != nullptr && letter != 0; }

namespace {

bool isLevel7(std::uint8_t version) { return version == kLevel7 || version == kLevel7Memo; }

bool knownVersion(std::uint8_t version) {
    return version == kFoxBase || version == kDbase3 || version == kDbase3Memo || version == kDbase4Memo ||
           isLevel7(version) || isFoxVersion(version);
}

std::uint32_t firstDescriptorAt(std::uint8_t version) {
    return isLevel7(version) ? kLevel7HeaderSize : kTableHeaderSize;
}
std::uint32_t descriptorSizeOf(std::uint8_t version) {
    return isLevel7(version) ? kLevel7DescriptorSize : kDescriptorSize;
}

std::string hexByte(std::uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

void setKind(FieldLayout& field, FieldKind kind, std::uint32_t flags, std::uint32_t bufferWidth) {
    field.kind = kind;
    field.typeFlags = flags;
    field.textKind = textKindOf(flags);
    field.bufferWidth = bufferWidth;
}

// Kind, flags and buffer width of a stored field, by its type letter in every kind of table: a
// dBASE III table may hold Visual FoxPro's fields and a Visual FoxPro table level 7's. Only the
// memo references and I differ by the table: Visual FoxPro keeps memo references as 32-bit block
// numbers, level 7 its integers big-endian with the sign bit inverted (as it keeps O and + in every
// table). Fields of a type the driver does not know are passed as their stored bytes.
void classify(FieldLayout& field, const TableLayout& table) {
    const std::uint32_t width = field.fileWidth;
    const char letter = field.typeLetter;
    const bool fox = table.visualFox;
    const std::uint32_t nullable = field.nullable ? kNullableBit : 0;
    setKind(field, FieldKind::Other, withLetter(kFieldCharacter | kUnknownTypeBit, letter), width);
    switch (letter) {
    case 'C':
        // A long character field says so, so that a table written from it gets one again; other
        // character fields stay within what every program reads.
        setKind(field, FieldKind::Character,
                (width > kMaxFieldWidth ? withLetter(kFieldCharacter, 'C') : kFieldCharacter) | nullable, width);
        break;
    case 'N':
    case 'F': setKind(field, FieldKind::Numeric, numericFlags(field.decimals) | nullable, width); break;
    case 'D':
        if (width == kDateWidth)
            setKind(field, FieldKind::Date, kFieldDate | nullable, kDateTextWidth);
        break;
    case 'L': setKind(field, FieldKind::Logical, kFieldLogical | nullable, width); break;
    case 'M':
        if (fox && width == kBinaryMemoWidth)
            setKind(field, FieldKind::BinaryMemo, kFieldMemo, kMemoReferenceWidth);
        else if (width >= 1 && width <= kMemoReferenceWidth)
            setKind(field, FieldKind::Memo, kFieldMemo, kMemoReferenceWidth);
        break;
    case 'I':
    case '+':
        if (width == kIntegerWidth) {
            setKind(field, FieldKind::Integer, withLetter(numericFlags(0), letter) | nullable, kIntegerTextWidth);
            field.sortable = letter == '+' || table.level7;
        }
        break;
    case 'B':
    case 'O':
        if (width == kDoubleWidth && (letter == 'O' || fox || !table.level7)) {
            setKind(field, FieldKind::Double, withLetter(numericFlags(field.decimals), letter) | nullable,
                    kDoubleTextWidth);
            field.sortable = letter == 'O';
        } else if (letter == 'B') {
            setKind(field, FieldKind::Blob, withLetter(kFieldCharacter | kFieldBinaryValue, letter),
                    kMemoReferenceWidth);
        }
        break;
    case 'Y':
        if (width == kCurrencyWidth)
            setKind(field, FieldKind::Currency, withLetter(numericFlags(kCurrencyDecimals), letter) | nullable,
                    kCurrencyTextWidth);
        break;
    case 'T':
    case '@':
        if (width == kDateTimeWidth) {
            setKind(field, FieldKind::DateTime, withLetter(kFieldCharacter, letter) | nullable, kDateTimeTextWidth);
            field.sortable = letter == '@';
        }
        break;
    case 'V':
    case 'Q': setKind(field, FieldKind::VarChar, withLetter(kFieldCharacter, letter) | nullable, width); break;
    case 'G':
    case 'P':
    case 'W':
        setKind(field, FieldKind::Blob, withLetter(kFieldCharacter | kFieldBinaryValue, letter), kMemoReferenceWidth);
        break;
    case kNullFlagsType: setKind(field, FieldKind::NullFlags, 0, 0); break;
    default: break;
    }
    if (field.kind != FieldKind::Character && field.kind != FieldKind::Numeric && field.kind != FieldKind::Date &&
        field.kind != FieldKind::Logical)
        field.keyed = false;
}

// 0, or the refusal of a header whose first figures do not describe a table that fits the file.
std::int16_t checkHeaderFigures(std::uint8_t version, std::uint32_t headerLength, std::uint32_t recordLength,
                                std::uint64_t fileSize) {
    if (!knownVersion(version))
        return refuse(kStatusBadFormat, "its first byte, " + hexByte(version) + ", names no table format");
    if (headerLength > fileSize || headerLength < firstDescriptorAt(version) + descriptorSizeOf(version))
        return refuse(kStatusBadFormat, "its header length, " + std::to_string(headerLength) +
                                            ", does not fit its field descriptors and the file");
    if (recordLength < 2)
        return refuse(kStatusBadFormat, "its records are " + std::to_string(recordLength) + " bytes long");
    return 0;
}

// Whole records that follow the counted ones before the end-of-file mark belong to the table: the
// header's count is behind them (a stop after they were written, before the count was), and other
// programs read them so, stopping only at the mark. Adds them to present, up to complete.
std::int16_t countRecordsPastTheCount(int file, std::uint64_t complete, TableCounts& counts) {
    constexpr std::size_t kMarksAtOnce = 4096;
    std::vector<unsigned char> marks;
    std::uint64_t first = counts.present;  // the record number, 0-based, of the first mark in marks
    for (;;) {
        const std::uint64_t number = counts.present;
        if (number >= complete || number >= UINT32_MAX)
            return 0;
        if (number - first >= marks.size()) {
            // The marks of the next records, read a block of records at a time.
            first = number;
            const std::uint64_t records = std::min<std::uint64_t>(complete - number, kMarksAtOnce);
            std::vector<unsigned char> block(static_cast<std::size_t>((records - 1) * counts.recordLength + 1));
            if (!readExactly(file, block.data(), block.size(), counts.headerLength + number * counts.recordLength))
                return kStatusReadFault;
            marks.resize(static_cast<std::size_t>(records));
            for (std::size_t i = 0; i < marks.size(); ++i)
                marks[i] = block[i * counts.recordLength];
        }
        const unsigned char mark = marks[static_cast<std::size_t>(number - first)];
        if (mark != static_cast<unsigned char>(kLiveMark) && mark != static_cast<unsigned char>(kDeletedMark))
            return 0;
        ++counts.present;
    }
}

// The counts as the file holds them now.
std::int16_t readCountsFromFile(int file, TableCounts& counts) {
    counts = TableCounts{};
    std::int64_t size = sizeOf(file);
    if (size < 0)
        return kStatusReadFault;
    if (size == 0) {
        counts.empty = true;
        return 0;
    }
    unsigned char header[kTableHeaderSize];
    if (size < static_cast<std::int64_t>(kTableHeaderSize))
        return refuse(kStatusBadFormat, "it is shorter than a table header");
    if (!readExactly(file, header, sizeof header, 0))
        return kStatusReadFault;
    counts.version = header[kVersionOffset];
    counts.headerLength = getLittle16(header + kHeaderLengthOffset);
    counts.recordLength = getLittle16(header + kRecordLengthOffset);
    counts.headerCount = getLittle32(header + kCountOffset);
    counts.flags = header[kTableFlagsOffset];
    if (std::int16_t status = checkHeaderFigures(counts.version, counts.headerLength, counts.recordLength,
                                                 static_cast<std::uint64_t>(size));
        status != 0)
        return status;
    std::uint64_t complete = (static_cast<std::uint64_t>(size) - counts.headerLength) / counts.recordLength;
    counts.present = static_cast<std::uint32_t>(std::min<std::uint64_t>(complete, counts.headerCount));
    if (counts.present == counts.headerCount && complete > counts.present)
        return countRecordsPastTheCount(file, complete, counts);
    return 0;
}

// The counts last read of the files the host holds, while the host's version of each stays: a run
// reads a table's header once, not at every record, and again as soon as anything changes it.
struct KeptCounts {
    int file = -1;
    std::uint64_t version = 0;
    TableCounts counts;
};
constexpr std::size_t kKeptCountsFiles = 4;  // a run's input and output, with room to spare
std::array<KeptCounts, kKeptCountsFiles> keptCounts;
std::size_t nextKeptCounts = 0;

// Keeps the file's counts under its version, in place of those it had.
void keep(int file, std::uint64_t version, const TableCounts& counts) {
    for (KeptCounts& kept : keptCounts) {
        if (kept.file == file) {
            kept = {file, version, counts};
            return;
        }
    }
    keptCounts[nextKeptCounts] = {file, version, counts};
    nextKeptCounts = (nextKeptCounts + 1) % kKeptCountsFiles;
}

}  // namespace

std::int16_t readTableCounts(int file, TableCounts& counts) {
    const std::uint64_t version = fileVersion(file);
    if (version != 0) {
        for (const KeptCounts& kept : keptCounts) {
            if (kept.file == file && kept.version == version) {
                counts = kept.counts;
                return 0;
            }
        }
    }
    const std::int16_t status = readCountsFromFile(file, counts);
    if (status == 0 && version != 0)
        keep(file, version, counts);
    return status;
}

void keepWrittenCounts(int file, const TableCounts& counts) {
    if (const std::uint64_t version = fileVersion(file); version != 0)
        keep(file, version, counts);
}

namespace {

// One descriptor into field, the decimals byte of a character field read as the high byte of its
// width when longCharacters; false at the end of the field array.
bool readDescriptor(const unsigned char* descriptor, const TableLayout& table, bool longCharacters,
                    FieldLayout& field) {
    if (descriptor[0] == kFieldTerminator || descriptor[0] == 0)
        return false;
    const bool level7 = table.level7;
    const std::size_t nameSize = level7 ? kLevel7NameSize : kDescriptorNameSize;
    field.name.assign(reinterpret_cast<const char*>(descriptor),
                      strnlen(reinterpret_cast<const char*>(descriptor), nameSize));
    field.typeLetter = static_cast<char>(std::toupper(descriptor[level7 ? kLevel7TypeOffset : kDescriptorTypeOffset]));
    field.fileWidth = descriptor[level7 ? kLevel7LengthOffset : kDescriptorLengthOffset];
    field.decimals = descriptor[level7 ? kLevel7DecimalsOffset : kDescriptorDecimalsOffset];
    field.keyed = descriptor[level7 ? kLevel7IndexFlagOffset : kDescriptorIndexFlagOffset] != 0;
    field.autoIncrement = level7 && field.typeLetter == '+';
    // The flags of Visual FoxPro's fields; a table of another version byte that has a _NullFlags
    // field keeps them too (assignNullBits drops them where there is none).
    if (!level7) {
        const std::uint8_t flags = descriptor[kVisualFoxFlagsOffset];
        field.nullable = (flags & kVisualFoxNullable) != 0;
        if (table.visualFox)
            field.autoIncrement =
                field.typeLetter == 'I' && (flags & kVisualFoxAutoIncrement) == kVisualFoxAutoIncrement;
    }
    // Clipper and FoxBase keep the width of a long character field in the decimals byte too.
    if (field.typeLetter == 'C' && longCharacters) {
        field.fileWidth |= static_cast<std::uint32_t>(field.decimals) << kLongCharacterShift;
        field.decimals = 0;
    }
    return true;
}

// The bits of _NullFlags: for each field in order, a VarChar's length bit, then its null bit. Without
// _NullFlags no field holds a null, and a VarChar fills its field.
std::int16_t assignNullBits(TableLayout& layout) {
    const FieldLayout* flags = layout.nullFlags();
    std::uint32_t next = 0;
    for (FieldLayout& field : layout.fields) {
        if (flags == nullptr)
            field.nullable = false;
        if (flags == nullptr || field.kind == FieldKind::NullFlags)
            continue;
        if (field.kind == FieldKind::VarChar)
            field.lengthBit = next++;
        if (field.nullable)
            field.nullBit = next++;
    }
    if (flags != nullptr && next > flags->fileWidth * 8)
        return refuse(kStatusBadFormat, "its _NullFlags field is too short for its fields");
    return 0;
}

}  // namespace

std::int16_t layoutFromHeader(const unsigned char* bytes, std::size_t size, TableLayout& layout) {
    layout = TableLayout{};
    if (size < kTableHeaderSize)
        return refuse(kStatusBadFormat, "it is shorter than a table header");
    layout.version = bytes[kVersionOffset];
    layout.visualFox = isVisualFoxVersion(layout.version);
    layout.level7 = isLevel7(layout.version);
    layout.flags = bytes[kTableFlagsOffset];
    layout.languageDriver = bytes[kLanguageDriverOffset];
    layout.headerLength = getLittle16(bytes + kHeaderLengthOffset);
    layout.fileRecordLength = getLittle16(bytes + kRecordLengthOffset);
    if (std::int16_t status = checkHeaderFigures(layout.version, layout.headerLength, layout.fileRecordLength, size);
        status != 0)
        return status;
    const std::uint32_t first = firstDescriptorAt(layout.version);
    const std::uint32_t step = descriptorSizeOf(layout.version);
    // Visual FoxPro's backlink area follows the field array, but not every writer leaves room for it.
    const bool backlink = layout.visualFox && layout.headerLength >= first + kVisualFoxBacklinkSize;
    std::uint32_t end = backlink ? layout.headerLength - kVisualFoxBacklinkSize : layout.headerLength;
    // Reads the fields and where their record ends; false for a field of width 0.
    std::uint32_t fileOffset = 1;
    std::uint32_t bufferOffset = 1;
    std::string widthless;
    auto readFields = [&](bool longCharacters) {
        layout.fields.clear();
        fileOffset = bufferOffset = 1;
        for (std::uint32_t at = first; at + step <= end; at += step) {
            FieldLayout field;
            if (!readDescriptor(bytes + at, layout, longCharacters, field))
                break;
            field.descriptorOffset = at;
            if (field.fileWidth == 0) {
                widthless = field.name;
                return false;
            }
            classify(field, layout);
            field.fileOffset = fileOffset;
            field.bufferOffset = bufferOffset;
            fileOffset += field.fileWidth;
            bufferOffset += field.bufferWidth;
            if (fileOffset > layout.fileRecordLength || bufferOffset > kMaxRecordLength)
                break;
            layout.fields.push_back(field);
        }
        return true;
    };
    // Clipper and FoxBase keep the high byte of a long character field's width in its decimals byte,
    // and so does Visual FoxPro for a field wider than 255; a writer may also leave something in the
    // decimals byte of an ordinary character field. The reading usual for the version goes first,
    // the other where only it makes the record length; and a Visual FoxPro header without room for
    // its backlink area is read to its end.
    const bool longFirst = !layout.visualFox && !layout.level7;
    auto fits = [&](bool longCharacters) {
        return readFields(longCharacters) && fileOffset == layout.fileRecordLength;
    };
    bool read = fits(longFirst) || (!layout.level7 && fits(!longFirst));
    if (!read && backlink) {
        end = layout.headerLength;
        read = fits(false) || fits(true);
    }
    if (!read)
        read = readFields(longFirst);  // the usual reading again, for what it finds wrong
    if (!read)
        return refuse(kStatusBadFormat, "its field " + widthless + " has a width of 0");
    if (layout.fields.empty())
        return refuse(kStatusBadFormat, "it has no field descriptors");
    if (fileOffset != layout.fileRecordLength)
        return refuse(kStatusBadFormat, "its header gives records of " + std::to_string(layout.fileRecordLength) +
                                            " bytes, but its fields make " + std::to_string(fileOffset) +
                                            " bytes or more");
    if (std::int16_t status = assignNullBits(layout); status != 0)
        return status;
    // Level 7 names run to 32 characters; the engine and every other table take 10, so the names are
    // cut and kept apart as the driver cuts the names of a new table.
    if (layout.level7) {
        std::vector<std::string*> names;
        for (FieldLayout& field : layout.fields)
            names.push_back(&field.name);
        fitNames(names);
    }
    layout.textRecordLength = bufferOffset;
    layout.bufferRecordLength =
        bufferOffset + layout.fileRecordLength + static_cast<std::uint32_t>((layout.fields.size() + 7) / 8);
    layout.descriptorBytes.assign(bytes + kTableHeaderSize, bytes + layout.headerLength);
    planRecords(layout);
    return 0;
}

std::int16_t readLayout(int file, TableLayout& layout, TableCounts& counts) {
    layout = TableLayout{};
    if (std::int16_t status = readTableCounts(file, counts); status != 0 || counts.empty)
        return status;
    std::vector<unsigned char> header(counts.headerLength);
    if (!readExactly(file, header.data(), header.size(), 0))
        return kStatusReadFault;
    return layoutFromHeader(header.data(), header.size(), layout);
}

void fitNames(std::vector<std::string*> names, std::size_t longest) {
    std::vector<std::string> taken;
    auto isTaken = [&taken](const std::string& name) {
        return std::any_of(taken.begin(), taken.end(),
                           [&name](const std::string& other) { return equalIgnoringAsciiCase(other, name); });
    };
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string given = *names[i];
        std::string name = given.substr(0, longest);
        if (name.empty())
            name = "FIELD" + std::to_string(i + 1);
        for (unsigned suffix = 1; isTaken(name); ++suffix) {
            std::string tail = "_" + std::to_string(suffix);
            name = given.substr(0, longest - tail.size()) + tail;
        }
        taken.push_back(name);
        *names[i] = name;
    }
}

void fitFieldNames(std::vector<NewField>& fields) {
    std::vector<std::string*> names;
    names.reserve(fields.size());
    for (NewField& field : fields)
        names.push_back(&field.name);
    fitNames(names);
}

namespace {

void putHeaderStart(unsigned char* bytes, std::uint8_t version, std::uint32_t headerLength,
                    std::uint32_t recordLength) {
    HeaderDate date = today();
    bytes[kVersionOffset] = version;
    bytes[kDateOffset] = date.year;
    bytes[kDateOffset + 1] = date.month;
    bytes[kDateOffset + 2] = date.day;
    putLittle32(&bytes[kCountOffset], 0);
    putLittle16(&bytes[kHeaderLengthOffset], static_cast<std::uint16_t>(headerLength));
    putLittle16(&bytes[kRecordLengthOffset], static_cast<std::uint16_t>(recordLength));
}

void putDescriptor(unsigned char* descriptor, const NewField& field, std::uint32_t offset, bool visualFox) {
    field.name.copy(reinterpret_cast<char*>(descriptor), kLongestName);
    descriptor[kDescriptorTypeOffset] = static_cast<unsigned char>(field.typeLetter);
    descriptor[kDescriptorLengthOffset] = static_cast<unsigned char>(field.width & 0xFF);
    descriptor[kDescriptorDecimalsOffset] = field.decimals;
    if (field.typeLetter == 'C' && field.width > kMaxFieldWidth && !visualFox)
        descriptor[kDescriptorDecimalsOffset] = static_cast<unsigned char>(field.width >> kLongCharacterShift);
    if (!visualFox) {
        descriptor[kDescriptorIndexFlagOffset] = field.keyed ? 1 : 0;
        return;
    }
    putLittle32(descriptor + kVisualFoxFieldOffset, offset);
    std::uint8_t flags = field.nullable ? kVisualFoxNullable : 0;
    if (field.typeLetter == 'Q' || field.typeLetter == 'G' || field.typeLetter == 'P' || field.typeLetter == 'W')
        flags |= kVisualFoxBinary;
    if (field.typeLetter == kNullFlagsType)
        flags = kVisualFoxSystemField | kVisualFoxBinary;
    descriptor[kVisualFoxFlagsOffset] = flags;
}

}  // namespace

std::vector<unsigned char> newTableHeader(std::uint8_t version, std::uint8_t languageDriver,
                                          const std::vector<NewField>& given) {
    const bool visualFox = isVisualFoxVersion(version);
    std::vector<NewField> fields = given;
    if (visualFox) {
        std::uint32_t bits = 0;
        for (const NewField& field : given)
            bits += (field.typeLetter == 'V' || field.typeLetter == 'Q') + field.nullable;
        if (bits > 0)
            fields.push_back({kNullFlagsName, kNullFlagsType, (bits + 7) / 8, 0, false, false});
    }
    std::uint32_t headerLength = kTableHeaderSize + kDescriptorSize * static_cast<std::uint32_t>(fields.size()) + 1;
    if (visualFox)
        headerLength += kVisualFoxBacklinkSize;
    std::vector<unsigned char> bytes(headerLength + 1, 0);
    std::uint32_t recordLength = 1;
    unsigned char* descriptor = &bytes[kTableHeaderSize];
    bool memo = false;
    for (const NewField& field : fields) {
        putDescriptor(descriptor, field, recordLength, visualFox);
        recordLength += field.width;
        memo = memo || std::strchr("MGPW", field.typeLetter) != nullptr;
        descriptor += kDescriptorSize;
    }
    putHeaderStart(bytes.data(), version, headerLength, recordLength);
    if (visualFox && memo)
        bytes[kTableFlagsOffset] = kVisualFoxHasMemo;
    bytes[kLanguageDriverOffset] = languageDriver;
    *descriptor = kFieldTerminator;
    bytes[headerLength] = kEndOfFile;
    return bytes;
}

std::vector<unsigned char> emptiedTableHeader(const TableLayout& layout, bool keepsIndex) {
    std::vector<unsigned char> bytes(kTableHeaderSize);
    putHeaderStart(bytes.data(), layout.version, layout.headerLength, layout.fileRecordLength);
    bytes[kTableFlagsOffset] = keepsIndex ? layout.flags : layout.flags & ~kTableHasIndex;
    bytes[kLanguageDriverOffset] = layout.languageDriver;
    bytes.insert(bytes.end(), layout.descriptorBytes.begin(), layout.descriptorBytes.end());
    bytes.push_back(kEndOfFile);
    return bytes;
}

}  // namespace vmq
