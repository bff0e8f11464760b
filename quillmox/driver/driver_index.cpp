// Binding and calls of the key-file functions.
#include "quillmox/driver/driver_index.h"

// The library must outlive this object: the pointers bound here are addresses inside it, and the
// DriverLibrary destructor unloads it. Each name the library lacks brings its own message box from
// bindFunction.
DriverIndex::DriverIndex(DriverLibrary& library, const char* fileName, std::int16_t keyLength, std::int16_t keyKind,
                         std::int16_t fourth, std::int16_t create) {
    CreateIndexFn createIndex = nullptr;
    library.bindInto(createIndex, kNameCreateIndex);
    // The pointer is local because it is called just this once; when it is null, handle_ keeps its
    // initial 0.
    if (createIndex)
        handle_ = createIndex(fileName, keyLength, keyKind, fourth, create);
    library.bindInto(deleteIndex_, kNameDeleteIndex);
    library.bindInto(addKey_, kNameAddKey);
    library.bindInto(removeKey_, kNameRemoveKey);
    library.bindInto(searchKey_, kNameSearchKey);
    library.bindInto(searchExactKey_, kNameSearchExactKey);
    library.bindInto(firstKey_, kNameFirstKey);
    library.bindInto(lastKey_, kNameLastKey);
    library.bindInto(nextKey_, kNameNextKey);
    library.bindInto(previousKey_, kNamePreviousKey);
    library.bindInto(clearKeyFile_, kNameClearKeyFile);
    library.bindInto(getKeyError_, kNameGetKeyError);
    library.bindInto(setKeyError_, kNameSetKeyError);
    // Each bind resets the library's lastError first, so after this constructor it tells the
    // outcome of this last bind alone: a missing AddKey followed by a found SetKeyDupes leaves 0.
    library.bindInto(setKeyDupes_, kNameSetKeyDupes);
}

DriverIndex::~DriverIndex() {
    // Bound in the constructor, so destruction needs no lookup and cannot raise the
    // missing-function message box.
    if (deleteIndex_)
        deleteIndex_(handle_);
}

std::int16_t DriverIndex::AddKey(const char* key, std::uint32_t recordNumber) {
    // The typed zero keeps both arms of the conditional std::int16_t; a plain 0 would widen the
    // result to int.
    return addKey_ ? addKey_(handle_, key, recordNumber) : std::int16_t{0};
}

std::int16_t DriverIndex::RemoveKey(const char* key, std::uint32_t recordNumber) {
    return removeKey_ ? removeKey_(handle_, key, recordNumber) : std::int16_t{0};
}

std::int16_t DriverIndex::SearchExactKey(const char* key, std::uint32_t recordNumber) {
    return searchExactKey_ ? searchExactKey_(handle_, key, recordNumber) : std::int16_t{0};
}

// Shared by the search and the four moves, which have one signature: the pointer passed in decides
// which is made. Key and record number go to the driver as writable pointers, unlike in
// SearchExactKey.
std::int16_t DriverIndex::position(KeyPositionFn function, char* key, std::uint32_t* recordNumber) {
    return function ? function(handle_, key, recordNumber) : std::int16_t{0};
}

std::int16_t DriverIndex::SearchKey(char* key, std::uint32_t* recordNumber) {
    return position(searchKey_, key, recordNumber);
}

std::int16_t DriverIndex::FirstKey(char* key, std::uint32_t* recordNumber) {
    return position(firstKey_, key, recordNumber);
}

std::int16_t DriverIndex::LastKey(char* key, std::uint32_t* recordNumber) {
    return position(lastKey_, key, recordNumber);
}

std::int16_t DriverIndex::NextKey(char* key, std::uint32_t* recordNumber) {
    return position(nextKey_, key, recordNumber);
}

std::int16_t DriverIndex::PreviousKey(char* key, std::uint32_t* recordNumber) {
    return position(previousKey_, key, recordNumber);
}

std::int16_t DriverIndex::ClearKeyFile() { return clearKeyFile_ ? clearKeyFile_(handle_) : std::int16_t{0}; }

std::int16_t DriverIndex::GetKeyError() { return getKeyError_ ? getKeyError_(handle_) : std::int16_t{0}; }

std::int16_t DriverIndex::SetKeyError(std::int16_t value) {
    return setKeyError_ ? setKeyError_(handle_, value) : std::int16_t{0};
}

std::int16_t DriverIndex::SetKeyDupes(std::int16_t value) {
    return setKeyDupes_ ? setKeyDupes_(handle_, value) : std::int16_t{0};
}
