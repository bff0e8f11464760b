// Loading, version check and binding of a file-access driver library.
#include "quillmox/driver/driver_library.h"

#include "quillmox/driver/driver_host.h"

#include "platform/library/library.h"
#include "platform/resources/resources.h"
#include "platform/ui/window_core.h"
#include "platform/version/version_info.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace {

// The context of each loaded driver module. The loader gives every library that loads a module the
// same one, whose driver keeps the context it was first attached with: so the context lives as long
// as one of them holds it, and a module loaded again after it went is attached anew.
std::map<HINSTANCE, std::weak_ptr<DriverContext>>& attachedContexts() {
    static std::map<HINSTANCE, std::weak_ptr<DriverContext>> contexts;
    return contexts;
}

}  // namespace

extern "C" void* allocateForDriver(std::int16_t kind, std::int16_t size) {
    // A size of 0 gives nullptr here, because the result of calloc for zero bytes depends on the C
    // library.
    const std::size_t bytes = allocationSize(kind, size);
    return bytes > 0 ? std::calloc(1, bytes) : nullptr;
}

// Pairs with the calloc in allocateForDriver, so the block goes back to the heap it came from; a
// null block is harmless, as free ignores it.
void releaseForDriver(void* block) { std::free(block); }

// Works in stages, each of which ends the constructor on failure: load, version, host table,
// binding. After an early return the function pointers are still null, so status operations answer
// kDriverFunctionMissing instead of calling into the library.
DriverLibrary::DriverLibrary(const char* fileName, int minor, int major) : fileName_(fileName ? fileName : "") {
    // A name the host cannot hold is refused as a path that cannot be found, never cut.
    if (fileName_.size() >= static_cast<std::size_t>(kPathBufferSize))
        instance_ = kLoadPathNotFound;
    else
        instance_ = LoadLibrary(fileName_.c_str());
    // A load result of 0 is turned into an error code, since 0 in lastError means success.
    if (instance_ == 0)
        instance_ = kLoadOutOfMemory;
    // Values below kFirstLibraryHandle are load codes, not handles. The code stays in instance_,
    // where the destructor's same test keeps it from being freed.
    if (instance_ < kFirstLibraryHandle) {
        lastError_ = static_cast<std::int16_t>(instance_);
        return;
    }
    // On a wrong version the library stays loaded until the destructor frees it; only the binding
    // is skipped.
    if (!checkVersion(minor, major))
        return;
    // The host table is handed over before any data-file function is bound, so the driver has it
    // before the first of those calls.
    if (!attachHost())
        return;
    bindAll();
    // The binds leave the outcome of the last required name in lastError. Clearing it makes a
    // library with missing functions count as loaded; the gap is reported again when a status
    // operation needs the function.
    lastError_ = 0;
}

DriverLibrary::~DriverLibrary() {
    context_.reset();
    if (instance_ >= kFirstLibraryHandle)
        FreeLibrary(instance_);
}

// Both numbers must match exactly; a newer driver is refused like an older one. The major number
// is the high word of dwFileVersionMS and the minor the low word: major 1 and minor 6 need
// 0x00010006, and 0x00010007 fails.
bool DriverLibrary::checkVersion(int minor, int major) {
    // The path is asked of the loaded module, so the version block comes from the file that was
    // really loaded, even when fileName_ has no folder.
    const std::string path = GetModuleFileName(instance_);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSize(path.c_str(), &handle);
    bool passed = false;
    if (size != 0) {
        std::vector<char> block;
        try {
            block.resize(size);
        } catch (const std::bad_alloc&) {
            // Running out of memory is handled as a failed check: the empty block stops the
            // condition below before any version call is made.
            block.clear();
        }
        void* info = nullptr;
        UINT length = 0;
        // The order matters: the block must be filled before it is queried, and info points into
        // it, so it is valid only while block lives. The length test ensures that a whole
        // VS_FIXEDFILEINFO is there to copy.
        if (!block.empty() && GetFileVersionInfo(path.c_str(), handle, size, block.data()) &&
            VerQueryValue(block.data(), "\\", &info, &length) && info && length >= sizeof(VS_FIXEDFILEINFO)) {
            VS_FIXEDFILEINFO fixed;
            // Copied out because the block is a plain char buffer, which need not be read through
            // a structure pointer.
            std::memcpy(&fixed, info, sizeof fixed);
            passed = HIWORD(fixed.dwFileVersionMS) == major && LOWORD(fixed.dwFileVersionMS) == minor;
        }
    }
    if (!passed)
        lastError_ = kDriverWrongVersion;
    return passed;
}

bool DriverLibrary::attachHost() {
    auto& contexts = attachedContexts();
    context_ = contexts[instance_].lock();
    if (context_)
        return true;
    std::erase_if(contexts, [](const auto& entry) { return entry.second.expired(); });
    const auto attach = reinterpret_cast<AttachHostFn>(GetProcAddress(instance_, kAttachHostName));
    auto context = std::make_shared<DriverContext>();
    if (attach == nullptr || attach(driverHost(), context.get()) != kDriverOk) {
        lastError_ = kDriverWrongVersion;
        return false;
    }
    contexts[instance_] = context;
    context_ = std::move(context);
    return true;
}

void* DriverLibrary::bindFunction(UINT id) {
    lastError_ = 0;
    char name[kFunctionNameSize] = {};
    LoadString(0, id, name, sizeof name);
    void* address = GetProcAddress(instance_, name);
    if (!address) {
        // Every library of the loaded module lacks it: the first to find so tells it.
        if (!context_ || context_->missingTold.insert(name).second) {
            char text[kMissingFunctionTextSize];
            std::snprintf(text, sizeof text, kMissingFunctionFormat, name);
            MessageBox(0, text, fileName_.c_str(), MB_ICONEXCLAMATION | MB_TASKMODAL);
        }
        lastError_ = kDriverFunctionMissing;
    }
    return address;
}

void DriverLibrary::bindAll() {
    bindInto(getFileCaps_, kNameGetFileCaps);
    bindInto(getNumberofRecords_, kNameGetNumberofRecords);
    bindInto(readHeader_, kNameReadHeader);
    bindInto(writeHeader_, kNameWriteHeader);
    bindInto(readRecord_, kNameReadRecord);
    bindInto(writeRecord_, kNameWriteRecord);
    bindInto(deleteRecord_, kNameDeleteRecord);
    bindInto(undeleteRecord_, kNameUndeleteRecord);
    bindInto(byteOffsetToRecordNumber_, kNameByteOffsetToRecordNumber);
    bindInto(recordNumberToByteOffset_, kNameRecordNumberToByteOffset);
    bindInto(processFieldRead_, kNameProcessFieldRead);
    bindInto(processFieldWrite_, kNameProcessFieldWrite);
    bindInto(removeMemo_, kNameRemoveMemo);
    bindInto(readMemo_, kNameReadMemo);
    bindInto(writeMemo_, kNameWriteMemo);
    bindInto(memoFileReadHeader_, kNameMemoFileReadHeader);
    bindInto(memoFileWriteHeader_, kNameMemoFileWriteHeader);
    bindInto(getMemoFileName_, kNameGetMemoFileName);
    bindInto(getIndexFileName_, kNameGetIndexFileName);
}

// The one place where status operations record errors. A missing function's code passes through
// here as if the driver had returned it. Call resetLastError first if lastError must belong to the
// next call.
bool DriverLibrary::status(std::int16_t result) {
    if (result == kDriverOk)
        return true;
    lastError_ = result;
    return false;
}

bool DriverLibrary::GetFileCaps(FileCaps* caps) {
    return status(getFileCaps_ ? getFileCaps_(caps) : kDriverFunctionMissing);
}

bool DriverLibrary::GetNumberofRecords(std::int16_t file, std::uint32_t* count) {
    return status(getNumberofRecords_ ? getNumberofRecords_(file, count) : kDriverFunctionMissing);
}

bool DriverLibrary::ReadHeader(std::int16_t file, const char* fileName, FieldNode** fields, std::uint32_t* recordLength,
                               std::uint32_t* header, std::uint32_t* recordCount) {
    // The driver gets allocateForDriver as its allocator, so blocks it obtains that way can be
    // released on this side of the library boundary.
    return status(readHeader_
                      ? readHeader_(file, fileName, fields, recordLength, header, recordCount, allocateForDriver)
                      : kDriverFunctionMissing);
}

bool DriverLibrary::WriteHeader(std::int16_t file, const char* fileName, FieldNode** fields,
                                std::uint32_t* recordLength, std::uint32_t* header, std::uint32_t* recordCount) {
    return status(writeHeader_ ? writeHeader_(file, fileName, fields, recordLength, header, recordCount)
                               : kDriverFunctionMissing);
}

// Reading, writing, deleting and undeleting share one signature, so this helper makes the call and
// the caller's pointer selects the action.
bool DriverLibrary::recordCall(RecordFn function, std::int16_t file, std::uint32_t* recordNumber, char* recordBuffer,
                               std::uint32_t* recordLength, std::uint32_t* header, std::uint32_t* recordCount,
                               std::int16_t* deletedFlag) {
    return status(function ? function(file, recordNumber, recordBuffer, recordLength, header, recordCount, deletedFlag)
                           : kDriverFunctionMissing);
}

bool DriverLibrary::ReadRecord(std::int16_t file, std::uint32_t* recordNumber, char* recordBuffer,
                               std::uint32_t* recordLength, std::uint32_t* header, std::uint32_t* recordCount,
                               std::int16_t* deletedFlag) {
    return recordCall(readRecord_, file, recordNumber, recordBuffer, recordLength, header, recordCount, deletedFlag);
}

bool DriverLibrary::WriteRecord(std::int16_t file, std::uint32_t* recordNumber, char* recordBuffer,
                                std::uint32_t* recordLength, std::uint32_t* header, std::uint32_t* recordCount,
                                std::int16_t* deletedFlag) {
    return recordCall(writeRecord_, file, recordNumber, recordBuffer, recordLength, header, recordCount, deletedFlag);
}

bool DriverLibrary::DeleteRecord(std::int16_t file, std::uint32_t* recordNumber, char* recordBuffer,
                                 std::uint32_t* recordLength, std::uint32_t* header, std::uint32_t* recordCount,
                                 std::int16_t* deletedFlag) {
    return recordCall(deleteRecord_, file, recordNumber, recordBuffer, recordLength, header, recordCount, deletedFlag);
}

bool DriverLibrary::UndeleteRecord(std::int16_t file, std::uint32_t* recordNumber, char* recordBuffer,
                                   std::uint32_t* recordLength, std::uint32_t* header, std::uint32_t* recordCount,
                                   std::int16_t* deletedFlag) {
    return recordCall(undeleteRecord_, file, recordNumber, recordBuffer, recordLength, header, recordCount,
                      deletedFlag);
}

std::int32_t DriverLibrary::ByteOffsetToRecordNumber(const std::int64_t* byteOffset, const std::uint32_t* header,
                                                     const void* reserved) {
    return byteOffsetToRecordNumber_ ? byteOffsetToRecordNumber_(byteOffset, header, reserved) : 0;
}

std::int32_t DriverLibrary::RecordNumberToByteOffset(const std::uint32_t* recordNumber, const std::uint32_t* header,
                                                     std::int64_t* byteOffset) {
    return recordNumberToByteOffset_ ? recordNumberToByteOffset_(recordNumber, header, byteOffset) : 0;
}

char* DriverLibrary::ProcessFieldRead(char* text, std::int16_t length, std::uint32_t type) {
    // Use the returned pointer, not the argument: it is the driver's choice when the function
    // exists, and text itself otherwise.
    return processFieldRead_ ? processFieldRead_(text, length, type) : text;
}

char* DriverLibrary::ProcessFieldWrite(char* text, std::int16_t length, std::uint32_t type) {
    return processFieldWrite_ ? processFieldWrite_(text, length, type) : text;
}

bool DriverLibrary::RemoveMemo(std::int16_t memoFile, const char* reference, const std::uint32_t* recordLength) {
    return status(removeMemo_ ? removeMemo_(memoFile, reference, recordLength) : kDriverFunctionMissing);
}

bool DriverLibrary::ReadMemo(std::int16_t memoFile, char* text, char* reference, std::uint32_t recordLength,
                             MemoRoom room) {
    if (!readMemo_)
        return status(kDriverFunctionMissing);
    context_->memoRoom = room;
    const std::int16_t result = readMemo_(memoFile, text, reference, recordLength);
    context_->memoRoom = {};
    return status(result);
}

bool DriverLibrary::WriteMemo(std::int16_t memoFile, char* text, char* reference, std::uint32_t recordLength) {
    return status(writeMemo_ ? writeMemo_(memoFile, text, reference, recordLength) : kDriverFunctionMissing);
}

bool DriverLibrary::MemoFileReadHeader(std::int16_t memoFile, const char* memoFileName) {
    return status(memoFileReadHeader_ ? memoFileReadHeader_(memoFile, memoFileName) : kDriverFunctionMissing);
}

bool DriverLibrary::MemoFileWriteHeader(std::int16_t memoFile, const char* memoFileName) {
    return status(memoFileWriteHeader_ ? memoFileWriteHeader_(memoFile, memoFileName) : kDriverFunctionMissing);
}

bool DriverLibrary::GetMemoFileName(char* nameBuffer) {
    // Without the function nameBuffer is left as it was, and the result is still true, so the
    // caller must give it a usable content beforehand.
    if (getMemoFileName_)
        getMemoFileName_(nameBuffer);
    return true;
}

std::int32_t DriverLibrary::GetIndexFileName(char* keyFileName, const char* dataFileName, FieldDescriptor* field) {
    return getIndexFileName_ ? getIndexFileName_(keyFileName, dataFileName, field) : 0;
}
