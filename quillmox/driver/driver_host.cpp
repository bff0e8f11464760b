#include "quillmox/driver/driver_host.h"

#include "platform/file/file_system.h"
#include "platform/file/held_file.h"
#include "platform/file/name_match.h"
#include "platform/file/open_file.h"
#include "platform/path/path_name.h"
#include "platform/profile/profile.h"
#include "quillmox/driver/value_notes.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace {

// Only counts up, so a number is not given to a second run even after its scope has ended.
std::uint64_t runsStarted = 0;
std::uint64_t runUnderWay = 0;

std::int64_t hostReadAt(DriverContext*, std::int32_t file, void* buffer, std::uint64_t size, std::uint64_t offset) {
    return readFileAt(file, buffer, size, offset);
}

std::int32_t hostWriteAt(DriverContext*, std::int32_t file, const void* buffer, std::uint64_t size,
                         std::uint64_t offset) {
    return writeFileAt(file, buffer, size, offset) ? 1 : 0;
}

std::int64_t hostSizeOf(DriverContext*, std::int32_t file) { return fileSizeOf(file); }

std::int32_t hostTruncateTo(DriverContext*, std::int32_t file, std::uint64_t size) {
    return truncateFileTo(file, size) ? 1 : 0;
}

std::int32_t hostOpenFile(DriverContext*, const char* name, std::int32_t mode) {
    UINT style;
    switch (mode) {
    case kHostOpenRead: style = OF_READ; break;
    case kHostOpenReadWrite: style = OF_READWRITE; break;
    case kHostOpenCreate: style = OF_CREATE; break;
    default: return -1;
    }
    OFSTRUCT record;
    const HFILE file = OpenFile(name, &record, style);
    return file == HFILE_ERROR ? -1 : file;
}

void hostCloseFile(DriverContext*, std::int32_t file) { _lclose(static_cast<HFILE>(file)); }

std::int32_t hostFindIgnoringCase(DriverContext*, const char* path, char* out, std::uint32_t outSize) {
    if (path == nullptr || out == nullptr || outSize == 0)
        return 0;
    const std::string found = findFileIgnoringCase(folderOf(path), nameOf(path));
    if (found.empty())
        return 0;
    if (found.size() + 1 > outSize)
        return 0;
    std::memcpy(out, found.c_str(), found.size() + 1);
    return 1;
}

std::uint32_t hostProfileString(DriverContext*, const char* profile, const char* section, const char* key,
                                const char* fallback, char* out, std::uint32_t outSize) {
    const int size = static_cast<int>(std::min<std::uint32_t>(outSize, INT_MAX));
    const int written = GetPrivateProfileString(section, key, fallback, out, size, profile);
    return written < 0 ? 0 : static_cast<std::uint32_t>(written);
}

void hostNoteValue(DriverContext*, std::int32_t kind) { noteValueChange(kind); }

// Without room the driver reads the memo as far as its buffer goes and notes the cut.
char* hostMemoTextRoom(DriverContext* context, char* text, std::uint64_t length) {
    if (context == nullptr || context->memoRoom.grow == nullptr)
        return nullptr;
    return context->memoRoom.grow(context->memoRoom.owner, text, length);
}

std::uint64_t hostRunNumber(DriverContext*) { return runUnderWay; }

std::uint64_t hostFileVersion(DriverContext*, std::int32_t file) { return heldFileVersion(file); }

std::int32_t hostFileNameOf(DriverContext*, std::int32_t file, char* out, std::uint32_t outSize) {
    if (out == nullptr || outSize == 0)
        return 0;
    const std::string name = nameOfDescriptor(file);
    if (name.empty() || name.size() + 1 > outSize)
        return 0;
    std::memcpy(out, name.c_str(), name.size() + 1);
    return 1;
}

const DriverHost kHost = {
    kDriverContractVersion, hostReadAt,    hostWriteAt,          hostSizeOf,        hostTruncateTo,
    hostOpenFile,           hostCloseFile, hostFindIgnoringCase, hostProfileString, hostNoteValue,
    hostMemoTextRoom,       hostRunNumber, hostFileVersion,      hostFileNameOf,
};

}  // namespace

const DriverHost* driverHost() { return &kHost; }

// Saves the outer number before replacing it, so scopes must end in reverse order. From the start,
// an outer run gets 1 and a nested one 2; 1 returns when the nested one ends, then 0, and the next
// run gets 3.
HostRunScope::HostRunScope() : previous_(runUnderWay) { runUnderWay = ++runsStarted; }

HostRunScope::~HostRunScope() { runUnderWay = previous_; }
