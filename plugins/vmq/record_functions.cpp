// The record functions of the driver. Each call works on the descriptor handed in and leaves no state
// behind but the layouts and a production index being kept (table_index.h). An append writes the
// record and the end-of-file mark first and the header's record count after them, so the table on
// disk is complete whenever a call has returned, and a stop between the two writes leaves the table as
// it was before the append; the record's keys go to its production index after both.
#include "plugins/vmq/vmq_driver.h"

#include "plugins/vmq/byte_order.h"
#include "plugins/vmq/date_order.h"
#include "plugins/vmq/field_text.h"
#include "plugins/vmq/file_access.h"
#include "plugins/vmq/host.h"
#include "plugins/vmq/record_codec.h"
#include "plugins/vmq/table_header.h"
#include "plugins/vmq/table_index.h"
#include "plugins/vmq/today.h"
#include "plugins/vmq/vmq_format.h"
#include "plugins/vmq/vmq_status.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace vmq;

namespace {

// The layout a record call names, with the engine's buffer length checked against it.
const TableLayout* layoutFor(const std::uint32_t* recordLength, const std::uint32_t* header) {
    if (recordLength == nullptr || header == nullptr)
        return nullptr;
    const TableLayout* layout = findLayout(*header);
    if (layout == nullptr || layout->bufferRecordLength != *recordLength)
        return nullptr;
    return layout;
}

// The bytes of one record as the file holds them: on the stack for a record of usual size, so that a
// walk allocates nothing.
class RecordBytes {
public:
    explicit RecordBytes(std::size_t size) : size_(size) {
        if (size > sizeof small_)
            large_.resize(size);
    }
    unsigned char* data() { return size_ > sizeof small_ ? large_.data() : small_; }
    std::size_t size() const { return size_; }
    unsigned char& operator[](std::size_t at) { return data()[at]; }

private:
    static constexpr std::size_t kSmall = 1024;
    unsigned char small_[kSmall];
    std::vector<unsigned char> large_;
    std::size_t size_;
};

std::uint64_t recordOffset(const TableLayout& layout, std::uint32_t number) {
    return layout.headerLength + static_cast<std::uint64_t>(number - 1) * layout.fileRecordLength;
}

// The table's counts, checked to belong to this layout.
std::int16_t countsFor(int file, const TableLayout& layout, TableCounts& counts) {
    if (std::int16_t status = readTableCounts(file, counts); status != 0)
        return status;
    if (counts.empty || counts.headerLength != layout.headerLength || counts.recordLength != layout.fileRecordLength)
        return kDriverBadPointer;
    return 0;
}

std::int16_t markRecord(std::int16_t file, std::uint32_t* recordNumber, char* recordBuffer, std::uint32_t* recordLength,
                        std::uint32_t* header, std::int16_t* deletedFlag, char mark) {
    const TableLayout* layout = layoutFor(recordLength, header);
    if (layout == nullptr || recordNumber == nullptr)
        return kDriverBadPointer;
    TableCounts counts;
    if (std::int16_t status = countsFor(file, *layout, counts); status != 0)
        return status;
    if (*recordNumber == 0 || *recordNumber > counts.present)
        return kDriverNoRecord;
    TableIndex* index = nullptr;
    if (std::int16_t status = indexForChange(file, *layout, counts, false, index); status != 0)
        return status;
    if (!writeAt(file, &mark, 1, recordOffset(*layout, *recordNumber)))
        return kStatusWriteFault;
    if (recordBuffer != nullptr)
        recordBuffer[0] = mark;
    if (deletedFlag != nullptr)
        *deletedFlag = mark == kDeletedMark ? 1 : 0;
    return 0;
}

// The next value of an autoincrement field, and where the one after it goes in the header.
struct NextValue {
    std::uint64_t at = 0;
    std::uint32_t value = 0;
};

// Visual FoxPro and level 7 number their autoincrement fields themselves at each append and let no
// program set them: an appended record takes the table's next value (a value given otherwise is
// noted), and the values after them are returned to be written into the header. Level 7 counts by
// one and stores its integers big-endian with the sign bit inverted.
std::int16_t numberAutoIncrements(int file, const TableLayout& layout, const unsigned char* buffer,
                                  const std::vector<bool>& kept, unsigned char* stored, std::vector<NextValue>& next) {
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
        const FieldLayout& field = layout.fields[i];
        // A value copied as stored from another table keeps its number, as the rest of its record.
        if (!field.autoIncrement || (!kept.empty() && kept[i]))
            continue;
        unsigned char counter[kVisualFoxStepOffset - kVisualFoxNextValueOffset + 1] = {};
        const std::uint64_t at =
            field.descriptorOffset + (layout.level7 ? kLevel7NextValueOffset : kVisualFoxNextValueOffset);
        if (!readExactly(file, counter, layout.level7 ? 4 : sizeof counter, at))
            return kStatusReadFault;
        const std::uint32_t value = getLittle32(counter);
        const std::uint32_t step = layout.level7 ? 1 : counter[sizeof counter - 1];
        const std::string givenText(
            reinterpret_cast<const char*>(buffer + field.bufferOffset),
            strnlen(reinterpret_cast<const char*>(buffer + field.bufferOffset), field.bufferWidth));
        const std::size_t end = givenText.find(' ');
        const std::string given = givenText.substr(0, end);
        if (!given.empty() && given != std::to_string(static_cast<std::int32_t>(value)))
            noteValue(kValueUnwritable);
        if (layout.level7)
            putBig32(stored + field.fileOffset, value ^ kSortableSignBit);
        else
            putLittle32(stored + field.fileOffset, value);
        next.push_back({at, value + step});
    }
    return 0;
}

// After records appended up to number: the header's date of last update and its count, in one
// write; the counts kept for the calls that follow.
std::int16_t writeAppendedCount(int file, TableCounts& counts, std::uint32_t number) {
    HeaderDate date = today();
    unsigned char update[7] = {date.year, date.month, date.day};
    putLittle32(update + 3, number);
    if (!writeAt(file, update, sizeof update, kDateOffset))
        return kStatusWriteFault;
    counts.headerCount = number;
    counts.present = number;
    keepWrittenCounts(file, counts);
    return 0;
}

}  // namespace

std::int16_t ReadRecord(std::int16_t file, std::uint32_t* recordNumber, char* recordBuffer, std::uint32_t* recordLength,
                        std::uint32_t* header, std::uint32_t* recordCount, std::int16_t* deletedFlag) {
    const TableLayout* layout = layoutFor(recordLength, header);
    if (layout == nullptr || recordNumber == nullptr || recordBuffer == nullptr)
        return kDriverBadPointer;
    TableCounts counts;
    if (std::int16_t status = countsFor(file, *layout, counts); status != 0)
        return status;
    if (*recordNumber == 0 || *recordNumber > counts.present)
        return kDriverNoRecord;
    if (recordCount != nullptr)
        *recordCount = counts.present;
    RecordBytes stored(layout->fileRecordLength);
    std::int64_t got = readAt(file, stored.data(), stored.size(), recordOffset(*layout, *recordNumber));
    if (got < 0)
        return kStatusReadFault;
    if (got != static_cast<std::int64_t>(stored.size()))
        return kDriverNoRecord;
    auto* buffer = reinterpret_cast<unsigned char*>(recordBuffer);
    recordToBuffer(*layout, stored.data(), buffer);
    keepStoredImage(*layout, stored.data(), buffer);
    buffer[layout->bufferRecordLength] = 0;
    if (deletedFlag != nullptr)
        *deletedFlag = stored[0] == kDeletedMark ? 1 : 0;
    return 0;
}

std::int16_t WriteRecord(std::int16_t file, std::uint32_t* recordNumber, char* recordBuffer,
                         std::uint32_t* recordLength, std::uint32_t* header, std::uint32_t* recordCount,
                         std::int16_t* deletedFlag) {
    const TableLayout* layout = layoutFor(recordLength, header);
    if (layout == nullptr || recordNumber == nullptr || recordBuffer == nullptr)
        return kDriverBadPointer;
    TableCounts counts;
    if (std::int16_t status = countsFor(file, *layout, counts); status != 0)
        return status;
    bool append = *recordNumber == 0;
    TableIndex* index = nullptr;
    if (std::int16_t status = indexForChange(file, *layout, counts, append, index); status != 0)
        return status;
    if (append && counts.present == UINT32_MAX)
        return kStatusWriteFault;
    std::uint32_t number = append ? counts.present + 1 : *recordNumber;
    if (number > counts.present + (append ? 1 : 0))
        return kDriverNoRecord;
    // Room for the end-of-file mark that follows an appended record.
    const std::size_t length = layout->fileRecordLength;
    RecordBytes stored(length + 1);
    auto* buffer = reinterpret_cast<unsigned char*>(recordBuffer);
    // The values whose stored bytes the buffer still holds go down as they are, found before the
    // texts are settled.
    std::vector<bool> kept;
    const bool keeps = findKeptImages(*layout, buffer, kept);
    // A record of text fields is its buffer's bytes, which need no bytes stored before.
    const bool text = !layout->textRuns.empty();
    if (text) {
        settleTextRecord(*layout, buffer, stored.data());
    } else {
        blankStoredRecord(*layout, stored.data());
        if (!append && !readExactly(file, stored.data(), length, recordOffset(*layout, number)))
            return kStatusReadFault;
        bufferToRecord(*layout, buffer, stored.data());
    }
    if (keeps)
        putKeptImages(*layout, buffer, kept, stored.data());
    std::vector<NextValue> next;
    if (append) {
        if (std::int16_t status = numberAutoIncrements(file, *layout, buffer, kept, stored.data(), next); status != 0)
            return status;
    }
    // The record's keys, before anything is written: a tag may refuse it.
    if (index != nullptr) {
        if (std::int16_t status = index->index.keysOf({layout, stored.data(), number}, index->keys); status != 0)
            return status;
    }
    stored[length] = kEndOfFile;
    if (!writeAt(file, stored.data(), length + (append ? 1 : 0), recordOffset(*layout, number)))
        return kStatusWriteFault;
    // The next values go down before the count: a stop between them skips a number, never repeats one.
    for (const NextValue& each : next) {
        unsigned char value[4];
        putLittle32(value, each.value);
        if (!writeAt(file, value, sizeof value, each.at))
            return kStatusWriteFault;
    }
    if (append) {
        if (std::int16_t status = writeAppendedCount(file, counts, number); status != 0)
            return status;
    }
    // The keys go after the record they index.
    if (index != nullptr) {
        index->index.add(index->keys, number);
        if (std::int16_t status = settleTableIndex(*index); status != 0)
            return status;
    }
    if (!text || keeps)
        recordToBuffer(*layout, stored.data(), buffer);
    keepStoredImage(*layout, stored.data(), buffer);
    *recordNumber = number;
    if (recordCount != nullptr)
        *recordCount = append ? number : counts.present;
    if (deletedFlag != nullptr)
        *deletedFlag = stored[0] == kDeletedMark ? 1 : 0;
    return 0;
}

std::int16_t DeleteRecord(std::int16_t file, std::uint32_t* recordNumber, char* recordBuffer,
                          std::uint32_t* recordLength, std::uint32_t* header, std::uint32_t* recordCount,
                          std::int16_t* deletedFlag) {
    return markRecord(file, recordNumber, recordBuffer, recordLength, header, deletedFlag, kDeletedMark);
}

std::int16_t UndeleteRecord(std::int16_t file, std::uint32_t* recordNumber, char* recordBuffer,
                            std::uint32_t* recordLength, std::uint32_t* header, std::uint32_t* recordCount,
                            std::int16_t* deletedFlag) {
    return markRecord(file, recordNumber, recordBuffer, recordLength, header, deletedFlag, kLiveMark);
}

std::int32_t ByteOffsetToRecordNumber(const std::int64_t* byteOffset, const std::uint32_t* header,
                                      const void* reserved) {
    if (byteOffset == nullptr || header == nullptr)
        return 0;
    const TableLayout* layout = findLayout(*header);
    const std::int64_t offset = *byteOffset;
    if (layout == nullptr || offset < static_cast<std::int64_t>(layout->headerLength))
        return 0;
    std::uint64_t number = (static_cast<std::uint64_t>(offset) - layout->headerLength) / layout->fileRecordLength + 1;
    return number > INT32_MAX ? 0 : static_cast<std::int32_t>(number);
}

std::int32_t RecordNumberToByteOffset(const std::uint32_t* recordNumber, const std::uint32_t* header,
                                      std::int64_t* byteOffset) {
    if (recordNumber == nullptr || header == nullptr || byteOffset == nullptr)
        return 0;
    const TableLayout* layout = findLayout(*header);
    const std::uint32_t number = *recordNumber;
    if (layout == nullptr || number == 0)
        return 0;
    *byteOffset = static_cast<std::int64_t>(recordOffset(*layout, number));
    return 1;
}

char* ProcessFieldRead(char* text, std::int16_t length, std::uint32_t type) {
    storedToText(text, length, type);
    return text;
}

char* ProcessFieldWrite(char* text, std::int16_t length, std::uint32_t type) {
    textToStored(text, length, type);
    return text;
}

std::int32_t WriteFieldText(char* text, std::int16_t length, std::uint32_t type) {
    return textToStored(text, length, type) ? kStoredOverflowMark : 0;
}

std::int32_t CopyStoredValue(const char* fromRecord, const std::uint32_t* fromRecordLength,
                             const std::uint32_t* fromHeader, std::int32_t fromOffset, char* toRecord,
                             const std::uint32_t* toRecordLength, const std::uint32_t* toHeader, std::int32_t toOffset,
                             std::int32_t flags) {
    const TableLayout* from = layoutFor(fromRecordLength, fromHeader);
    const TableLayout* to = layoutFor(toRecordLength, toHeader);
    if (from == nullptr || to == nullptr || fromRecord == nullptr || toRecord == nullptr || fromOffset < 0 ||
        toOffset < 0)
        return 0;
    return copyStoredValue(*from, reinterpret_cast<const unsigned char*>(fromRecord),
                           static_cast<std::uint32_t>(fromOffset), *to, reinterpret_cast<unsigned char*>(toRecord),
                           static_cast<std::uint32_t>(toOffset), (flags & kCopyKeepsNumbers) != 0)
               ? 1
               : 0;
}

std::uint32_t GetMeasuredRecordTexts(const char* recordBuffer, std::uint32_t* recordLength, std::uint32_t* header,
                                     char* texts, std::uint32_t textsSize, std::uint32_t* lengths,
                                     std::uint32_t count) {
    const TableLayout* layout = layoutFor(recordLength, header);
    if (layout == nullptr || recordBuffer == nullptr || texts == nullptr || lengths == nullptr)
        return 0;
    return recordTexts(*layout, recordBuffer, systemDateOrder(), texts, textsSize, lengths, count);
}

std::int32_t GetRecordTextViews(const char* recordBuffer, std::uint32_t* recordLength, std::uint32_t* header,
                                char* texts, std::uint32_t textsSize, const char** starts, std::uint32_t* lengths,
                                std::uint32_t count) {
    const TableLayout* layout = layoutFor(recordLength, header);
    if (layout == nullptr || recordBuffer == nullptr || texts == nullptr || starts == nullptr || lengths == nullptr)
        return 0;
    return recordTextViews(*layout, recordBuffer, systemDateOrder(), texts, textsSize, starts, lengths, count) ? 1 : 0;
}

std::int32_t StoresRecordsAlike(const std::uint32_t* header, const std::uint32_t* from) {
    const TableLayout* layout = header != nullptr ? findLayout(*header) : nullptr;
    // Equal layouts have one handle. A table with a production index takes its records one at a time,
    // each with its keys.
    if (layout == nullptr || from == nullptr || *from != *header || (layout->flags & kTableHasIndex) != 0)
        return 0;
    // A memo reference points into the other table's memo file, and an autoincrement number is the
    // table's own to give.
    for (const FieldLayout& field : layout->fields) {
        if (field.autoIncrement || field.kind == FieldKind::Memo || field.kind == FieldKind::BinaryMemo ||
            field.kind == FieldKind::Blob)
            return 0;
    }
    return 1;
}

std::int32_t ReadStoredRecords(std::int16_t file, const std::uint32_t* header, std::uint32_t firstNumber, char* bytes,
                               std::uint32_t size, std::uint32_t* storedLength, std::uint32_t* copied,
                               std::uint32_t* recordCount) {
    const TableLayout* layout = header != nullptr ? findLayout(*header) : nullptr;
    if (layout == nullptr || bytes == nullptr || storedLength == nullptr || copied == nullptr ||
        layout->fileRecordLength == 0)
        return -kDriverBadPointer;
    TableCounts counts;
    if (std::int16_t status = countsFor(file, *layout, counts); status != 0)
        return -status;
    const std::size_t length = layout->fileRecordLength;
    *storedLength = layout->fileRecordLength;
    *copied = 0;
    if (recordCount != nullptr)
        *recordCount = counts.present;
    if (firstNumber == 0 || firstNumber > counts.present)
        return 0;
    const auto fitting = static_cast<std::uint32_t>(size / length);
    if (fitting == 0)
        return -kDriverBadPointer;
    const std::uint32_t wanted = std::min(fitting, counts.present - firstNumber + 1);
    const std::int64_t got = readAt(file, bytes, wanted * length, recordOffset(*layout, firstNumber));
    if (got < 0)
        return -kStatusReadFault;
    // A file shorter than its count holds no more records than it holds whole.
    const auto read = static_cast<std::uint32_t>(static_cast<std::uint64_t>(got) / length);
    // The deleted ones are left out, the others moved up after each other.
    std::size_t kept = 0;
    for (std::uint32_t i = 0; i < read; ++i) {
        const char* record = bytes + i * length;
        if (static_cast<unsigned char>(record[0]) == kDeletedMark)
            continue;
        if (kept != i)
            std::memmove(bytes + kept * length, record, length);
        ++kept;
    }
    *copied = static_cast<std::uint32_t>(kept);
    return static_cast<std::int32_t>(read);
}

std::int16_t AppendStoredRecords(std::int16_t file, const std::uint32_t* header, const std::uint32_t* from,
                                 const char* bytes, std::uint32_t count, std::uint32_t* recordCount) {
    if (StoresRecordsAlike(header, from) != 1 || bytes == nullptr)
        return kDriverBadPointer;
    const TableLayout& layout = *findLayout(*header);
    TableCounts counts;
    if (std::int16_t status = countsFor(file, layout, counts); status != 0)
        return status;
    if (count > UINT32_MAX - counts.present)
        return kStatusWriteFault;
    // As WriteRecord appends each: the records and the end-of-file mark after them, then the count
    // that names them.
    const std::uint32_t last = counts.present + count;
    const std::size_t size = std::size_t{count} * layout.fileRecordLength;
    // One write, as one record's is, so that a stop leaves the records and their mark or neither.
    std::vector<char> written(size + 1);
    std::memcpy(written.data(), bytes, size);
    written[size] = static_cast<char>(kEndOfFile);
    if (count > 0 && !writeAt(file, written.data(), written.size(), recordOffset(layout, counts.present + 1)))
        return kStatusWriteFault;
    if (count > 0) {
        if (std::int16_t status = writeAppendedCount(file, counts, last); status != 0)
            return status;
    }
    if (recordCount != nullptr)
        *recordCount = last;
    return 0;
}
