// A table's key files: one per keyed field, each with its driver index, and the one whose order the
// table walks in.
#pragma once

#include "contract/driver_contract.h"
#include "quillmox/driver/driver_index.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The longest key, in characters of the field's text.
constexpr int kMaxKeyLength = 40;

struct KeyFile {
    std::unique_ptr<DriverIndex> index;  // null when making it failed, or the name holds another program's file
    bool foreign = false;                // the key file's name holds another program's file, left alone
    std::array<char, kDriverNameBufferSize> fileName{};
    std::string keyFieldName;
    std::uint8_t keyLength = 0;
    std::int16_t keyKind = 0;
};

class TableMessages;

class KeyFiles {
public:
    const std::vector<KeyFile>& files() const { return keys_; }
    std::vector<KeyFile>& files() { return keys_; }
    bool empty() const { return keys_.empty(); }
    void add(KeyFile key) { keys_.push_back(std::move(key)); }
    // Ends the use of every key file (while the driver is still loaded).
    void close() { keys_.clear(); }

    // The key file the table walks in, null when there is none or it could not be made.
    KeyFile* current() { return keys_.empty() || !keys_[current_].index ? nullptr : &keys_[current_]; }
    std::size_t currentIndex() const { return current_; }
    void setCurrentIndex(std::size_t index) { current_ = index; }

    // The key of a field's text: its first keyLength characters, zero-filled to that length.
    static std::string keyText(const char* value, const KeyFile& key);
    // Empties every key file through the driver; false at the first that fails.
    bool clear();

    // The driver's record counts of key files and its test of a file for one (optional exports).
    void useDriverCounts(SetKeyRecordCountFn set, GetKeyRecordCountFn get, IsKeyFileFn isKeyFile) {
        setCount_ = set;
        getCount_ = get;
        isKeyFile_ = isKeyFile;
    }
    // Whether the key file holds the keys of count records, as it was last told; true when the
    // driver cannot tell.
    bool holdsKeysOf(const KeyFile& key, std::uint32_t count) const;
    // Tells every key file that it holds the keys of count records (it writes what changed in it,
    // then its header): after each change that reached the table.
    void tellRecordCount(std::uint32_t count);
    // Whether the file of that name is another program's, which a key file must not be written over.
    bool isForeign(const char* fileName) const { return isKeyFile_ != nullptr && isKeyFile_(fileName) == 0; }
    // The first key file whose name holds another program's file, null when there is none.
    const KeyFile* foreign() const;
    // Cuts each key file to nothing in place, which makes it again from the records when next
    // opened; false after the message naming one that cannot be cut.
    bool cut(TableMessages& messages);

private:
    std::vector<KeyFile> keys_;
    std::size_t current_ = 0;  // index into keys_, meaningful while keys_ is not empty
    SetKeyRecordCountFn setCount_ = nullptr;
    GetKeyRecordCountFn getCount_ = nullptr;
    IsKeyFileFn isKeyFile_ = nullptr;
};
