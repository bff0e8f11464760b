// A minimal driver library for the binding tests. Compile definitions make its variants:
// FAKE_VERSION_MAJOR/MINOR/BUILD give its version block (none when FAKE_VERSION_MAJOR is undefined),
// FAKE_WITHOUT_READ_RECORD leaves ReadRecord out, FAKE_HOST_ANSWER adds AttachHost answering with it.
#include "contract/driver_contract.h"
#include "platform/version/version_info.h"

#ifdef FAKE_VERSION_MAJOR
FERNWICK_VERSION_BLOCK(FAKE_VERSION_MAJOR, FAKE_VERSION_MINOR, FAKE_VERSION_BUILD, 9);
#endif

// The file handle for which GetNumberofRecords fails with kFakeCountError.
constexpr std::int16_t kFakeFailingFile = 99;
constexpr std::int16_t kFakeCountError = 2122;

// C linkage keeps each symbol under its plain name for a lookup by name, and default visibility
// keeps it exported even when the library is built with hidden symbols.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

#ifndef FAKE_HOST_ANSWER
// AttachHost is compiled in with or without an answer, unless FAKE_WITHOUT_ATTACH_HOST is defined;
// with no answer given it returns 0.
#define FAKE_HOST_ANSWER 0
#endif

namespace {
// The host and context are borrowed: they are kept as passed and not freed here. A later
// AttachHost call replaces them, while the count goes on rising.
const DriverHost* attachedHost = nullptr;
DriverContext* attachedContext = nullptr;
int attachments = 0;
}  // namespace
#ifndef FAKE_WITHOUT_ATTACH_HOST
// The pointers and the count are stored before the answer goes back, so a non-zero
// FAKE_HOST_ANSWER still leaves the call visible through the accessors below.
FAKE_EXPORT std::int16_t AttachHost(const DriverHost* host, DriverContext* context) {
    attachedHost = host;
    attachedContext = context;
    ++attachments;
    return FAKE_HOST_ANSWER;
}
#endif
FAKE_EXPORT const DriverHost* FakeAttachedHost() { return attachedHost; }
FAKE_EXPORT DriverContext* FakeAttachedContext() { return attachedContext; }
FAKE_EXPORT int FakeAttachments() { return attachments; }

FAKE_EXPORT std::int16_t GetFileCaps(FileCaps* caps) {
    caps->reserved0[0] = attachedHost != nullptr ? 1 : 0;  // whether the host came first
    caps->longestName = 10;
    caps->memoReferenceWidth = 10;
    return 0;
}
// The count is written whatever the file, so file 99 yields 3 together with error 2122; a caller
// has to judge by the return value.
FAKE_EXPORT std::int16_t GetNumberofRecords(std::int16_t file, std::uint32_t* count) {
    *count = 3;
    return file == kFakeFailingFile ? kFakeCountError : 0;
}
// Reports success without writing through its pointers, so the caller's own starting values stay
// in place.
FAKE_EXPORT std::int16_t ReadHeader(std::int16_t, const char*, FieldNode**, std::uint32_t*, std::uint32_t*,
                                    std::uint32_t*, AllocateCallback) {
    return 0;
}
FAKE_EXPORT std::int16_t WriteHeader(std::int16_t, const char*, FieldNode**, std::uint32_t*, std::uint32_t*,
                                     std::uint32_t*) {
    return 0;
}
// The record functions share one signature, which the macro keeps in step; each returns 0 and
// leaves its arguments untouched.
#define FAKE_RECORD_FUNCTION(name)                                                                                     \
    FAKE_EXPORT std::int16_t name(std::int16_t, std::uint32_t*, char*, std::uint32_t*, std::uint32_t*, std::uint32_t*, \
                                  std::int16_t*) {                                                                     \
        return 0;                                                                                                      \
    }
#ifndef FAKE_WITHOUT_READ_RECORD
FAKE_RECORD_FUNCTION(ReadRecord)
#endif
FAKE_RECORD_FUNCTION(WriteRecord)
FAKE_RECORD_FUNCTION(DeleteRecord)
FAKE_RECORD_FUNCTION(UndeleteRecord)
FAKE_EXPORT std::int32_t ByteOffsetToRecordNumber(const std::int64_t*, const std::uint32_t*, const void*) { return 7; }
// The 8 differs from the 7 of ByteOffsetToRecordNumber, so the result tells which of the two was
// reached.
FAKE_EXPORT std::int32_t RecordNumberToByteOffset(const std::uint32_t*, const std::uint32_t*, std::int64_t*) {
    return 8;
}
// Hands back the caller's own pointer: nothing is allocated and the text is unchanged.
FAKE_EXPORT char* ProcessFieldRead(char* text, std::int16_t, std::uint32_t) { return text; }
FAKE_EXPORT char* ProcessFieldWrite(char* text, std::int16_t, std::uint32_t) { return text; }
FAKE_EXPORT std::int16_t RemoveMemo(std::int16_t, const char*, const std::uint32_t*) { return 0; }
FAKE_EXPORT std::int16_t ReadMemo(std::int16_t, char*, char*, std::uint32_t) { return 0; }
FAKE_EXPORT std::int16_t WriteMemo(std::int16_t, char*, char*, std::uint32_t) { return 0; }
FAKE_EXPORT std::int16_t MemoFileReadHeader(std::int16_t, const char*) { return 0; }
FAKE_EXPORT std::int16_t MemoFileWriteHeader(std::int16_t, const char*) { return 0; }
FAKE_EXPORT std::int16_t GetMemoFileName(char*) { return 0; }
FAKE_EXPORT std::int32_t GetIndexFileName(char*, const char*, FieldDescriptor*) { return 0; }
