// Key files: one per keyed field, opened or created with the table, rebuilt under the meter when
// created, and kept up to date by every record write.
#include "quillmox/table/data_table.h"

#include "common/messages.h"
#include "common/progress_meter.h"
#include "platform/path/path_name.h"
#include "platform/resources/resources.h"

#include <algorithm>
#include <cstring>

void DataTable::openKeyFiles() {
    keys_.close();
    bool created = false;
    for (std::int32_t number = 1; number <= fields_.count(); ++number) {
        if (!selectFieldNumber(number) || !fieldIsKeyed())
            continue;
        KeyFile key;
        key.keyKind = (fieldType() & kFieldIntegerKeyMask) ? kKeyInteger : kKeyText;
        key.keyFieldName = fields_.field()->name ? fields_.field()->name : "";
        key.keyLength = static_cast<std::uint8_t>(std::min<int>(fieldLength(), kMaxKeyLength));
        if (!keyFileName(key)) {
            keys_.add(std::move(key));
            continue;
        }
        OFSTRUCT probe{};
        bool missing = true;
        if (OpenFile(key.fileName.data(), &probe, OF_EXIST) != HFILE_ERROR) {
            // Another program's file of the key file's name is left alone, and the table is not
            // changed (mayChange).
            if (keys_.isForeign(key.fileName.data())) {
                key.foreign = true;
                keys_.add(std::move(key));
                continue;
            }
            key.index = std::make_unique<DriverIndex>(driver_, key.fileName.data(), key.keyLength, key.keyKind,
                                                      kIndexFourth, kIndexOpen);
            // One of another version, one that does not hold together, and one that holds the keys of
            // more or fewer records than the table (a stop between the records and their keys) are
            // made again from the records.
            const std::int16_t error = key.index->GetKeyError();
            if (error == kKeyWrongVersion || error == kKeyErrorReading ||
                !keys_.holdsKeysOf(key, record_.recordCount()))
                key.index.reset();
            else
                missing = false;
        }
        if (missing) {
            key.index = std::make_unique<DriverIndex>(driver_, key.fileName.data(), key.keyLength, key.keyKind,
                                                      kIndexFourth, kIndexCreate);
            created = true;
        }
        if (const std::int16_t code = key.index->GetKeyError()) {
            messages_.reportTextOf(static_cast<UINT>(code), key.fileName.data());
            key.index->SetKeyError(0);
        }
        viewMode_ = ViewMode::ByKey;
        keys_.add(std::move(key));
    }
    keys_.setCurrentIndex(0);
    if (created)
        rebuildKeys();
}

bool DataTable::keyFileName(KeyFile& key) {
    if (driver_.GetIndexFileName(key.fileName.data(), dataFileName_.c_str(), fields_.current()->descriptor) != 0) {
        key.fileName.back() = '\0';
        return true;
    }
    // The data file's extension replaced by the field number: field 3 of CUSTOMER.DBF is CUSTOMER.3.
    const std::string name = withoutExtension(dataFileName_) + '.' + std::to_string(fields_.field()->number);
    if (name.size() >= key.fileName.size()) {
        messages_.reportDriverError(kTextOpenFile, static_cast<std::int16_t>(kDosPathNotFound));
        return false;
    }
    std::memcpy(key.fileName.data(), name.c_str(), name.size() + 1);
    return true;
}

bool DataTable::rebuildKeys() {
    if (recordCount() == 0)
        return true;
    const ViewMode kept = viewMode_;
    viewMode_ = ViewMode::Active;
    if (!keys_.clear() || !files_.openDataFile(OF_READ)) {
        viewMode_ = kept;
        return false;
    }
    const bool rebuilt = firstOpenRecord() && reindexLoop();
    files_.closeDataFile();
    if (rebuilt)
        keys_.tellRecordCount(record_.recordCount());
    viewMode_ = kept;
    firstRecord();
    return rebuilt;
}

bool DataTable::reindexLoop() {
    char title[kTableTextSize] = {};
    LoadString(0, kTextReIndexing, title, sizeof title);
    ProgressMeter* meter = openMeter(nullptr, programInstance, 0, record_.recordCount(), title);
    do {
        addKeys();
        if (meter && stepMeter(meter)) {
            keys_.clear();
            closeMeter(meter, kCloseMeterFreeRecord);
            return false;
        }
    } while (nextOpenRecord());
    if (meter)
        closeMeter(meter, kCloseMeterFreeRecord);
    return true;
}

// Room for the text of any keyed field, whatever the driver reports.
std::size_t DataTable::keyTextBufferSize(std::uint16_t driverSize) const {
    std::size_t size = driverSize;
    const FieldNode* const head = fields_.head();
    for (const FieldNode* node = head; node; node = node->next == head ? nullptr : node->next)
        if (node->descriptor && node->descriptor->keyFlag)
            size = std::max(size, (node->descriptor->type & kFieldMemo) ? std::size_t{kMemoTextSize}
                                                                        : fieldTextSize(*node->descriptor));
    return size + 1;
}

// Runs entry on every key file whose field can be selected, with a zeroed text buffer of room for the
// key texts; the current key file is kept. A buffer that cannot be had is reported and nothing done.
template <typename Entry>
bool DataTable::forEachKeyFile(std::uint16_t driverSize, Entry entry) {
    if (keys_.empty())
        return true;
    const std::size_t size = keyTextBufferSize(driverSize);
    HeapBlock buffer = allocateBlock(size);
    if (!buffer) {
        messages_.reportText(kTextNotEnoughMemory);
        return true;
    }
    const std::size_t kept = keys_.currentIndex();
    std::vector<KeyFile>& files = keys_.files();
    for (std::size_t index = 0; index < files.size(); ++index) {
        keys_.setCurrentIndex(index);
        KeyFile& key = files[index];
        if (!key.index || !selectField(key.keyFieldName.c_str()))
            continue;
        std::memset(buffer.get(), 0, size);
        entry(key, buffer.get());
    }
    keys_.setCurrentIndex(kept);
    return true;
}

bool DataTable::addKeys() {
    return forEachKeyFile(caps_.addKeyTextSize, [this](KeyFile& key, char* buffer) {
        getFieldText(buffer);
        key.index->AddKey(KeyFiles::keyText(buffer, key).c_str(), record_.number());
        if (record_.recordCount() == 1) {
            std::string found(std::size_t{key.keyLength} + 1, '\0');
            key.index->FirstKey(found.data(), record_.numberSlot());
        }
    });
}

bool DataTable::removeKeys() {
    return forEachKeyFile(caps_.removeKeyTextSize, [this](KeyFile& key, char* buffer) {
        const std::uint16_t length = fieldLength();
        const char* stored = record_.keptFieldBytes(fields_.current(), length);
        if (!stored)
            return;
        std::memcpy(buffer, stored, strnlen(stored, length));
        driver_.ProcessFieldRead(buffer, static_cast<std::int16_t>(length), fieldType());
        if (record_.number() != 0)
            key.index->RemoveKey(KeyFiles::keyText(buffer, key).c_str(), record_.number());
    });
}

// Moves the current key file with FirstKey, NextKey or LastKey; true when it is positioned.
bool DataTable::moveCurrentKey(KeyMove move) {
    KeyFile* key = keys_.current();
    if (!key)
        return false;
    std::string found(std::size_t{key->keyLength} + 1, '\0');
    return (key->index.get()->*move)(found.data(), record_.numberSlot()) != 0;
}

// Puts the current key file on the entry of the current record.
void DataTable::positionCurrentKey() {
    KeyFile* current = keys_.current();
    if (!current)
        return;
    KeyFile& key = *current;
    if (!selectField(key.keyFieldName.c_str()))
        return;
    HeapBlock buffer = allocateBlock(keyTextBufferSize(caps_.addKeyTextSize));
    if (buffer && getFieldText(buffer.get()))
        key.index->SearchExactKey(KeyFiles::keyText(buffer.get(), key).c_str(), record_.number());
}
