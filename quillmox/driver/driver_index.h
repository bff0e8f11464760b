// The key-file functions of one open key file, bound through its driver library.
//
// The constructor binds CreateIndex and calls it at once; the destructor ends the use of the key file
// with DeleteIndex. Every call passes the index handle first and returns the driver's result as it
// is. A function the library lacks is never called; its call returns 0 (not positioned, not
// cleared, no key error known).
#pragma once

#include "quillmox/driver/driver_library.h"

#include <cstdint>

// String ids of the key-file function names.
constexpr UINT kNameCreateIndex = 6999;
constexpr UINT kNameAddKey = 7000;
constexpr UINT kNameRemoveKey = 7001;
constexpr UINT kNameSearchKey = 7002;
constexpr UINT kNamePreviousKey = 7003;
constexpr UINT kNameSearchExactKey = 7004;
constexpr UINT kNameFirstKey = 7005;
constexpr UINT kNameLastKey = 7006;
constexpr UINT kNameNextKey = 7007;
constexpr UINT kNameClearKeyFile = 7008;
constexpr UINT kNameGetKeyError = 7009;
constexpr UINT kNameSetKeyError = 7010;
constexpr UINT kNameSetKeyDupes = 7011;
constexpr UINT kNameDeleteIndex = 7012;

// The create flag of CreateIndex.
constexpr std::int16_t kIndexOpen = 0;
constexpr std::int16_t kIndexCreate = 1;
// The fourth value of CreateIndex the table engine passes.
constexpr std::int16_t kIndexFourth = 1;

class DriverIndex {
public:
    DriverIndex(DriverLibrary& library, const char* fileName, std::int16_t keyLength, std::int16_t keyKind,
                std::int16_t fourth, std::int16_t create);
    ~DriverIndex();
    DriverIndex(const DriverIndex&) = delete;
    DriverIndex& operator=(const DriverIndex&) = delete;

    std::int32_t handle() const { return handle_; }

    std::int16_t AddKey(const char* key, std::uint32_t recordNumber);
    std::int16_t RemoveKey(const char* key, std::uint32_t recordNumber);
    std::int16_t SearchKey(char* key, std::uint32_t* recordNumber);
    std::int16_t SearchExactKey(const char* key, std::uint32_t recordNumber);
    std::int16_t FirstKey(char* key, std::uint32_t* recordNumber);
    std::int16_t LastKey(char* key, std::uint32_t* recordNumber);
    std::int16_t NextKey(char* key, std::uint32_t* recordNumber);
    std::int16_t PreviousKey(char* key, std::uint32_t* recordNumber);
    std::int16_t ClearKeyFile();
    std::int16_t GetKeyError();
    std::int16_t SetKeyError(std::int16_t value);
    std::int16_t SetKeyDupes(std::int16_t value);

private:
    std::int16_t position(KeyPositionFn function, char* key, std::uint32_t* recordNumber);

    std::int32_t handle_ = 0;
    KeyValueFn addKey_ = nullptr;
    KeyValueFn removeKey_ = nullptr;
    KeyPositionFn searchKey_ = nullptr;
    KeyValueFn searchExactKey_ = nullptr;
    KeyPositionFn firstKey_ = nullptr;
    KeyPositionFn lastKey_ = nullptr;
    KeyPositionFn nextKey_ = nullptr;
    KeyPositionFn previousKey_ = nullptr;
    IndexFn clearKeyFile_ = nullptr;
    IndexFn getKeyError_ = nullptr;
    IndexValueFn setKeyError_ = nullptr;
    IndexValueFn setKeyDupes_ = nullptr;
    IndexFn deleteIndex_ = nullptr;
};
