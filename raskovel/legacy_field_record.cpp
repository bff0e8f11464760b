#include "raskovel/legacy_field_record.h"

#include "common/date_text.h"
#include "raskovel/legacy_formats.h"
#include "raskovel/legacy_text.h"

#include <cstring>

namespace {

void convertText(std::uint8_t* record, std::size_t offset, int capacity) {
    trimTrailingBlanks(pascalToCString(reinterpret_cast<char*>(record + offset), capacity));
}

}  // namespace

std::size_t fieldRecordCount(std::size_t fileLength) {
    return fileLength / kFieldRecordSize;
}

int recordEntryNumber(const std::uint8_t* record) {
    return record[kEntryNumberOffset];
}

void convertFieldRecord(std::uint8_t* record) {
    convertText(record, kFirstTextOffset, kFirstTextCapacity);
    convertText(record, kSecondTextOffset, kSecondTextCapacity);
    convertText(record, kPictureOffset, kPictureCapacity);
    if (record[kTypeCodeOffset] == static_cast<std::uint8_t>(kMemoTypeCode)) {
        std::memcpy(record + kPictureOffset, kMemoPicture, std::strlen(kMemoPicture) + 1);
    }
}
