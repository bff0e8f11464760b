// One loaded file-access driver library: its version check, its data-file functions bound by the
// names in the string table, and one call operation per function. The driver's optional exports are
// its table's to bind and call (DataTable::bindOptionalExports), with no call operation here.
//
// Status operations give true for a driver result of 0; any other result is kept in lastError (which
// a later success does not clear) and gives false. Value operations return the driver's result as it
// is. A function the library lacks is never called: its status operation fails with
// kDriverFunctionMissing, its value operation returns 0 (or the text unchanged).
#pragma once

#include "contract/driver_contract.h"
#include "platform/file/open_file.h"
#include "platform/win/win_types.h"
#include "quillmox/driver/driver_host.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

static_assert(kDriverNameBufferSize == kPathBufferSize, "a driver's name buffers hold the host's paths");

// String ids of the driver function names, looked up when binding.
constexpr UINT kNameGetFileCaps = 2066;
constexpr UINT kNameGetNumberofRecords = 2053;
constexpr UINT kNameReadHeader = 2055;
constexpr UINT kNameWriteHeader = 2057;
constexpr UINT kNameReadRecord = 2061;
constexpr UINT kNameWriteRecord = 2063;
constexpr UINT kNameDeleteRecord = 2060;
constexpr UINT kNameUndeleteRecord = 2062;
constexpr UINT kNameByteOffsetToRecordNumber = 2064;
constexpr UINT kNameRecordNumberToByteOffset = 2070;
constexpr UINT kNameProcessFieldRead = 2068;
constexpr UINT kNameProcessFieldWrite = 2069;
constexpr UINT kNameRemoveMemo = 2065;
constexpr UINT kNameReadMemo = 2071;
constexpr UINT kNameWriteMemo = 2072;
constexpr UINT kNameMemoFileReadHeader = 2056;
constexpr UINT kNameMemoFileWriteHeader = 2058;
constexpr UINT kNameGetMemoFileName = 2073;
constexpr UINT kNameGetIndexFileName = 2124;

// A function name loaded from the string table holds at most this many bytes, terminator included.
constexpr int kFunctionNameSize = 100;

// The error kept when a function is missing, and the message that names it.
constexpr std::int16_t kDriverFunctionMissing = 2096;
constexpr const char* kMissingFunctionFormat = "Can't Find Function %s in DLL";
constexpr int kMissingFunctionTextSize = 200;  // the format with a function name of at most 99 characters

// The error kept when the library's version is not the one required, it has no version block, no
// AttachHost, or its AttachHost refuses the host table.
constexpr std::int16_t kDriverWrongVersion = 17;

// The version the table engine requires of its drivers: the contract's.
constexpr int kRequiredDriverMinor = static_cast<int>(kDriverContractVersion & 0xffff);
constexpr int kRequiredDriverMajor = static_cast<int>(kDriverContractVersion >> 16);

// Load failure texts are string kLoadFailureTextBase + the load code.
constexpr UINT kLoadFailureTextBase = 2080;

// The bytes an allocation of that kind takes (size for a block); 0 for a block of no bytes and for
// any other kind, which get null.
constexpr std::size_t allocationSize(std::int16_t kind, std::int16_t size) {
    switch (kind) {
    case kAllocateDescriptor: return sizeof(FieldDescriptor);
    case kAllocateNode: return sizeof(FieldNode);
    case kAllocateBlock: return size > 0 ? static_cast<std::size_t>(size) : 0;
    default: return 0;
    }
}

// The allocation callback handed to ReadHeader: new descriptors and nodes with null members, or
// blocks of the given size, all zero-filled. Whatever it returns is released with releaseForDriver.
extern "C" void* allocateForDriver(std::int16_t kind, std::int16_t size);
void releaseForDriver(void* block);

class DriverLibrary {
public:
    // Loads the library, checks its version, hands it the host table and binds its functions;
    // lastError tells the outcome (the load code, kDriverWrongVersion, or 0). Libraries that load the
    // same module share its context, attached once.
    DriverLibrary(const char* fileName, int minor, int major);
    ~DriverLibrary();
    DriverLibrary(const DriverLibrary&) = delete;
    DriverLibrary& operator=(const DriverLibrary&) = delete;

    bool checkVersion(int minor, int major);
    // Hands the host table and the module's context to the library, once for each module loaded;
    // false, with kDriverWrongVersion, when the library has no AttachHost or refuses the table.
    bool attachHost();
    // The exported address of the function named by string id, or nullptr after one message box.
    void* bindFunction(UINT id);
    // Binds the function named by string id into slot, nullptr when the library lacks it.
    template <typename Function>
    void bindInto(Function& slot, UINT id) {
        slot = reinterpret_cast<Function>(bindFunction(id));
    }
    void bindAll();

    const char* fileName() const { return fileName_.c_str(); }
    HINSTANCE instance() const { return instance_; }
    std::int16_t lastError() const { return lastError_; }
    void resetLastError() { lastError_ = 0; }

    bool GetFileCaps(FileCaps* caps);
    bool GetNumberofRecords(std::int16_t file, std::uint32_t* count);
    bool ReadHeader(std::int16_t file, const char* fileName, FieldNode** fields, std::uint32_t* recordLength,
                    std::uint32_t* header, std::uint32_t* recordCount);
    bool WriteHeader(std::int16_t file, const char* fileName, FieldNode** fields, std::uint32_t* recordLength,
                     std::uint32_t* header, std::uint32_t* recordCount);
    bool ReadRecord(std::int16_t file, std::uint32_t* recordNumber, char* recordBuffer, std::uint32_t* recordLength,
                    std::uint32_t* header, std::uint32_t* recordCount, std::int16_t* deletedFlag);
    bool WriteRecord(std::int16_t file, std::uint32_t* recordNumber, char* recordBuffer, std::uint32_t* recordLength,
                     std::uint32_t* header, std::uint32_t* recordCount, std::int16_t* deletedFlag);
    bool DeleteRecord(std::int16_t file, std::uint32_t* recordNumber, char* recordBuffer, std::uint32_t* recordLength,
                      std::uint32_t* header, std::uint32_t* recordCount, std::int16_t* deletedFlag);
    bool UndeleteRecord(std::int16_t file, std::uint32_t* recordNumber, char* recordBuffer, std::uint32_t* recordLength,
                        std::uint32_t* header, std::uint32_t* recordCount, std::int16_t* deletedFlag);
    std::int32_t ByteOffsetToRecordNumber(const std::int64_t* byteOffset, const std::uint32_t* header,
                                          const void* reserved);
    std::int32_t RecordNumberToByteOffset(const std::uint32_t* recordNumber, const std::uint32_t* header,
                                          std::int64_t* byteOffset);
    char* ProcessFieldRead(char* text, std::int16_t length, std::uint32_t type);
    char* ProcessFieldWrite(char* text, std::int16_t length, std::uint32_t type);
    bool RemoveMemo(std::int16_t memoFile, const char* reference, const std::uint32_t* recordLength);
    // The driver may ask room for a longer memo than the text buffer holds; room grows it.
    bool ReadMemo(std::int16_t memoFile, char* text, char* reference, std::uint32_t recordLength, MemoRoom room = {});
    bool WriteMemo(std::int16_t memoFile, char* text, char* reference, std::uint32_t recordLength);
    bool MemoFileReadHeader(std::int16_t memoFile, const char* memoFileName);
    bool MemoFileWriteHeader(std::int16_t memoFile, const char* memoFileName);
    // The driver's result is of no interest; always true.
    bool GetMemoFileName(char* nameBuffer);
    std::int32_t GetIndexFileName(char* keyFileName, const char* dataFileName, FieldDescriptor* field);

private:
    // The outcome of a status call: true for 0, else the code is kept.
    bool status(std::int16_t result);
    bool recordCall(RecordFn function, std::int16_t file, std::uint32_t* recordNumber, char* recordBuffer,
                    std::uint32_t* recordLength, std::uint32_t* header, std::uint32_t* recordCount,
                    std::int16_t* deletedFlag);

    HINSTANCE instance_ = 0;
    std::shared_ptr<DriverContext> context_;
    std::string fileName_;
    std::int16_t lastError_ = 0;
    GetFileCapsFn getFileCaps_ = nullptr;
    GetNumberofRecordsFn getNumberofRecords_ = nullptr;
    ReadHeaderFn readHeader_ = nullptr;
    WriteHeaderFn writeHeader_ = nullptr;
    RecordFn readRecord_ = nullptr;
    RecordFn writeRecord_ = nullptr;
    RecordFn deleteRecord_ = nullptr;
    RecordFn undeleteRecord_ = nullptr;
    ByteOffsetToRecordNumberFn byteOffsetToRecordNumber_ = nullptr;
    RecordNumberToByteOffsetFn recordNumberToByteOffset_ = nullptr;
    ProcessFieldFn processFieldRead_ = nullptr;
    ProcessFieldFn processFieldWrite_ = nullptr;
    RemoveMemoFn removeMemo_ = nullptr;
    MemoFn readMemo_ = nullptr;
    MemoFn writeMemo_ = nullptr;
    MemoHeaderFn memoFileReadHeader_ = nullptr;
    MemoHeaderFn memoFileWriteHeader_ = nullptr;
    GetMemoFileNameFn getMemoFileName_ = nullptr;
    GetIndexFileNameFn getIndexFileName_ = nullptr;
};
