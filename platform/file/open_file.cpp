// OpenFile and the handle-based file calls over POSIX descriptors; held files (held_file.h) go
// through their buffers.
#include "platform/file/open_file.h"

#include "platform/file/descriptor_io.h"
#include "platform/file/held_file.h"
#include "platform/path/path_name.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// OF_EXIST answers with this value: it is never handed out as a descriptor (OpenFile refuses
// descriptors from here up), so a caller that keeps it cannot close or use someone else's file.
constexpr HFILE kExistResult = 0x7FFF;
constexpr UINT kAccessMask = 0x0003;

struct DosCodeOf {
    int error;
    WORD code;
};
constexpr DosCodeOf kDosCodes[] = {
    {0, 0},
    {ENOENT, kDosFileNotFound},
    {ENXIO, kDosFileNotFound},
    {ENOTDIR, kDosPathNotFound},
    {ENAMETOOLONG, kDosPathNotFound},
    {ELOOP, kDosPathNotFound},
    {EMFILE, kDosTooManyOpenFiles},
    {ENFILE, kDosTooManyOpenFiles},
    {EACCES, kDosAccessDenied},
    {EPERM, kDosAccessDenied},
    {EROFS, kDosAccessDenied},
    {EISDIR, kDosAccessDenied},
    {ENOTEMPTY, kDosAccessDenied},
    {EBADF, kDosInvalidHandle},
    {ENOMEM, kDosNotEnoughMemory},
    {ETXTBSY, kDosSharingViolation},
    {EBUSY, kDosSharingViolation},
    {EAGAIN, kDosLockViolation},
    {EXDEV, kDosNotSameDevice},
    {ENODEV, kDosDeviceMissing},
    {ENOSPC, kDosCannotMake},
    {EDQUOT, kDosCannotMake},
    {EFBIG, kDosWriteFault},
    {EEXIST, kDosFileExists},
    {EINVAL, kDosInvalidParameter},
};

// The record's path for OF_REOPEN, else name made absolute; an errno value when there is none or
// it does not fit the record.
int pathToOpen(const char* name, const OFSTRUCT& record, UINT style, std::string& path) {
    if (style & OF_REOPEN) {
        if (std::memchr(record.szPathName, 0, sizeof record.szPathName) == nullptr || !record.szPathName[0])
            return ENOENT;
        path = record.szPathName;
        return 0;
    }
    if (name == nullptr || name[0] == '\0')
        return ENOENT;
    if (name[0] != '/') {
        char current[kPathBufferSize];
        if (getcwd(current, sizeof current) == nullptr)
            return errno;
        path = current;
    }
    path = joinPath(path, name);
    constexpr auto kLongest = static_cast<std::size_t>(kPathBufferSize);
    return strnlen(name, kLongest) < kLongest && path.size() < kLongest ? 0 : ENAMETOOLONG;
}

// The descriptor, or the result of OF_EXIST; minus the errno value on failure.
int openPath(const std::string& path, UINT style) {
    constexpr int kAccessFlags[] = {O_RDONLY, O_WRONLY, O_RDWR};
    const int flags = (style & OF_CREATE) ? O_RDWR | O_CREAT | O_TRUNC : kAccessFlags[style & kAccessMask];
    const int descriptor = openDescriptor(path.c_str(), flags);
    if (descriptor < 0)
        return -errno;
    if (descriptor >= kExistResult || (style & OF_EXIST)) {
        close(descriptor);
        return descriptor >= kExistResult ? -EMFILE : kExistResult;
    }
    return descriptor;
}

}  // namespace

bool isDiskFull(int error) { return error == ENOSPC || error == EDQUOT; }

std::string systemReasonOf(int error) { return std::strerror(error); }

WORD dosErrorForErrno(int error) {
    const auto* found = std::find_if(std::begin(kDosCodes), std::end(kDosCodes),
                                     [error](const DosCodeOf& each) { return each.error == error; });
    return found != std::end(kDosCodes) ? found->code : kDosGeneralFailure;
}

HFILE OpenFile(const char* fileName, OFSTRUCT* record, UINT style) {
    if (!record)
        return HFILE_ERROR;
    record->cBytes = static_cast<std::uint8_t>(std::min<std::size_t>(sizeof(OFSTRUCT), 0xFF));
    record->fFixedDisk = 1;
    std::string path;
    if (const int error = pathToOpen(fileName, *record, style, path); error != 0) {
        record->nErrCode = dosErrorForErrno(error);
        return HFILE_ERROR;
    }
    if (!(style & OF_CREATE) && (style & kAccessMask) > OF_READWRITE) {
        record->nErrCode = kDosInvalidAccess;
        return HFILE_ERROR;
    }
    const int result = openPath(path, style);
    if (result < 0) {
        record->nErrCode = dosErrorForErrno(-result);
        // A missing file in a missing folder is "path not found", as on the programs' platform.
        struct stat folder {};
        if (result == -ENOENT && stat(folderOf(path).c_str(), &folder) != 0)
            record->nErrCode = kDosPathNotFound;
        return HFILE_ERROR;
    }
    record->nErrCode = 0;
    std::memcpy(record->szPathName, path.c_str(), path.size() + 1);
    return static_cast<HFILE>(result);
}

UINT _lread(HFILE file, void* buffer, UINT count) {
    const off_t here = lseek(file, 0, SEEK_CUR);
    const std::int64_t got = here < 0 ? -1 : readAllAt(file, buffer, count, static_cast<std::uint64_t>(here));
    if (got < 0 || lseek(file, here + got, SEEK_SET) < 0)
        return static_cast<UINT>(-1);
    return static_cast<UINT>(got);
}

std::int64_t _llseek(HFILE file, std::int64_t offset, int origin) {
    constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin < 0 || origin > 2)
        return -1;
    const off_t position = lseek(file, static_cast<off_t>(offset), kWhence[origin]);
    return position < 0 ? -1 : static_cast<std::int64_t>(position);
}

HFILE _lclose(HFILE file) {
    if (isHeldFile(file))
        return closeHeldFile(file) ? 0 : HFILE_ERROR;
    // close is not retried: the descriptor is released even when it reports EINTR.
    return close(file) == 0 || errno == EINTR ? 0 : HFILE_ERROR;
}
