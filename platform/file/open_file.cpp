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

void fail(OFSTRUCT* record, int error) { record->nErrCode = dosErrorForErrno(error); }

// A missing file in a missing folder is "path not found", as on the programs' platform.
void failOpen(OFSTRUCT* record, const std::string& path, int error) {
    fail(record, error);
    if (error != ENOENT)
        return;
    struct stat info {};
    if (stat(folderOf(path).c_str(), &info) != 0)
        record->nErrCode = kDosPathNotFound;
}

// The absolute form of name, or an empty text (with errno set) when it does not fit the record.
std::string absolutePath(const char* name) {
    std::string path;
    if (name[0] != '/') {
        char cwd[kPathBufferSize];
        if (!getcwd(cwd, sizeof cwd)) return {};
        path = cwd;
        if (path.back() != '/') path += '/';
    }
    path += name;
    if (path.size() >= static_cast<std::size_t>(kPathBufferSize)) {
        errno = ENAMETOOLONG;
        return {};
    }
    return path;
}

int accessFlags(UINT style) {
    switch (style & kAccessMask) {
    case OF_READ: return O_RDONLY;
    case OF_WRITE: return O_WRONLY;
    case OF_READWRITE: return O_RDWR;
    default: return -1;
    }
}

// Opens without blocking on a FIFO, refuses folders, and gives back a descriptor that fits a handle.
int openDescriptor(const std::string& path, int flags) {
    int fd;
    do {
        fd = open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat info {};
    int error = 0;
    if (fstat(fd, &info) != 0) error = errno;
    else if (S_ISDIR(info.st_mode)) error = EISDIR;
    else if (fd >= kExistResult) error = EMFILE;
    else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) error = errno;
    if (error != 0) {
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace

WORD dosErrorForErrno(int error) {
    switch (error) {
    case 0: return 0;
    case ENOENT: case ENXIO: return kDosFileNotFound;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return kDosPathNotFound;
    case EMFILE: case ENFILE: return kDosTooManyOpenFiles;
    case EACCES: case EPERM: case EROFS: case EISDIR: case ENOTEMPTY: return kDosAccessDenied;
    case EBADF: return kDosInvalidHandle;
    case ENOMEM: return kDosNotEnoughMemory;
    case ETXTBSY: case EBUSY: return kDosSharingViolation;
    case EAGAIN: return kDosLockViolation;
    case EXDEV: return kDosNotSameDevice;
    case ENODEV: return kDosDeviceMissing;
    case ENOSPC: case EDQUOT: return kDosCannotMake;
    case EFBIG: return kDosWriteFault;
    case EIO: return kDosGeneralFailure;
    case EEXIST: return kDosFileExists;
    case EINVAL: return kDosInvalidParameter;
    default: return kDosGeneralFailure;
    }
}

HFILE OpenFile(const char* fileName, OFSTRUCT* record, UINT style) {
    if (!record) return HFILE_ERROR;
    record->cBytes = static_cast<std::uint8_t>(std::min<std::size_t>(sizeof(OFSTRUCT), 0xFF));
    record->fFixedDisk = 1;
    std::string path;
    if (style & OF_REOPEN) {
        if (memchr(record->szPathName, 0, sizeof record->szPathName) == nullptr || !record->szPathName[0]) {
            fail(record, ENOENT);
            return HFILE_ERROR;
        }
        path = record->szPathName;
    } else {
        if (!fileName || !fileName[0]) {
            fail(record, ENOENT);
            return HFILE_ERROR;
        }
        if (strnlen(fileName, kPathBufferSize) >= static_cast<std::size_t>(kPathBufferSize)) {
            fail(record, ENAMETOOLONG);
            return HFILE_ERROR;
        }
        path = absolutePath(fileName);
        if (path.empty()) {
            fail(record, errno);
            return HFILE_ERROR;
        }
    }

    HFILE result;
    if (style & OF_PARSE) {
        result = 0;
    } else if (style & OF_DELETE) {
        if (unlink(path.c_str()) != 0) {
            failOpen(record, path, errno);
            return HFILE_ERROR;
        }
        result = 1;
    } else {
        int flags = (style & OF_CREATE) ? (O_RDWR | O_CREAT | O_TRUNC) : accessFlags(style);
        if (flags < 0) {
            record->nErrCode = kDosInvalidAccess;
            return HFILE_ERROR;
        }
        const int fd = openDescriptor(path, flags);
        if (fd < 0) {
            failOpen(record, path, errno);
            return HFILE_ERROR;
        }
        if (style & OF_EXIST) {
            close(fd);
            result = kExistResult;
        } else {
            result = static_cast<HFILE>(fd);
        }
    }
    record->nErrCode = 0;
    memcpy(record->szPathName, path.c_str(), path.size() + 1);
    return result;
}

UINT _lread(HFILE file, void* buffer, UINT count) {
    auto* bytes = static_cast<char*>(buffer);
    UINT done = 0;
    while (done < count) {
        ssize_t n = read(file, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return static_cast<UINT>(-1);
        if (n == 0) break;
        done += static_cast<UINT>(n);
    }
    return done;
}

UINT _lwrite(HFILE file, const void* buffer, UINT count) {
    if (count == 0) {
        off_t here = lseek(file, 0, SEEK_CUR);
        int rc;
        do {
            rc = here < 0 ? -1 : ftruncate(file, here);
        } while (rc != 0 && errno == EINTR);
        return rc == 0 ? 0 : static_cast<UINT>(-1);
    }
    const auto* bytes = static_cast<const char*>(buffer);
    UINT done = 0;
    while (done < count) {
        ssize_t n = write(file, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return static_cast<UINT>(-1);
        done += static_cast<UINT>(n);
    }
    return done;
}

std::int64_t _llseek(HFILE file, std::int64_t offset, int origin) {
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin < 0 || origin > 2) return -1;
    off_t position = lseek(file, static_cast<off_t>(offset), kWhence[origin]);
    return position < 0 ? -1 : static_cast<std::int64_t>(position);
}

HFILE _lclose(HFILE file) {
    if (isHeldFile(file)) return releaseHeldFile(file) ? 0 : HFILE_ERROR;
    // close is not retried: the descriptor is released even when it reports EINTR.
    return close(file) == 0 || errno == EINTR ? 0 : HFILE_ERROR;
}

std::int64_t readFileAt(int file, void* buffer, std::size_t size, std::uint64_t offset) {
    return isHeldFile(file) ? readHeldFile(file, buffer, size, offset) : readAllAt(file, buffer, size, offset);
}

bool writeFileAt(int file, const void* buffer, std::size_t size, std::uint64_t offset) {
    return isHeldFile(file) ? writeHeldFile(file, buffer, size, offset) : writeAllAt(file, buffer, size, offset);
}

std::int64_t fileSizeOf(int file) {
    if (isHeldFile(file)) return heldFileSize(file);
    struct stat info {};
    return fstat(file, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
}

bool truncateFileTo(int file, std::uint64_t size) {
    if (isHeldFile(file)) return truncateHeldFile(file, size);
    int rc;
    do {
        rc = ftruncate(file, static_cast<off_t>(size));
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}
