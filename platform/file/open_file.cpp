// OpenFile and the handle-based file calls over POSIX descriptors.
#include "platform/file/open_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

// OF_EXIST answers with this value: it is never handed out as a descriptor (OpenFile refuses
// descriptors from here up), so a caller that keeps it cannot close or use someone else's file.
constexpr HFILE kExistResult = 0x7FFF;
constexpr UINT kAccessMask = 0x0003;

void fail(OFSTRUCT* record, int error) { record->nErrCode = dosErrorForErrno(error); }

// A missing file in a missing folder is "path not found", as on the programs' platform.
void failOpen(OFSTRUCT* record, const std::string& path, int error) {
    fail(record, error);
    if (error != ENOENT) return;
    std::string folder = path.substr(0, path.rfind('/'));
    struct stat info {};
    if (!folder.empty() && stat(folder.c_str(), &info) != 0) record->nErrCode = kDosPathNotFound;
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

// Descriptor parking. The programs open a file for every operation from its reopen record and close
// it again at once; closing such a descriptor parks it instead, and the next OF_REOPEN of the same
// path with the same access takes it back, provided the path still names the file the descriptor
// is open on (same device and inode). The file then behaves as if opened afresh: its position is
// at the start, another program's writes are seen (they reach the same file), a file replaced or
// deleted under the name is opened anew, and a parked descriptor locks nothing. At most
// kParkedLimit descriptors are parked; the oldest is closed for a new one.
constexpr std::size_t kParkedLimit = 8;

struct OpenedFile {
    std::string path;
    int access = 0;
    dev_t device = 0;
    ino_t inode = 0;
};

struct Parking {
    std::mutex lock;
    std::unordered_map<int, OpenedFile> opened;  // descriptors OpenFile handed out, by descriptor
    std::vector<std::pair<int, OpenedFile>> parked;  // oldest first
};

Parking& parking() {
    static Parking* instance = new Parking;  // never destroyed: closes may come during exit
    return *instance;
}

// Notes a descriptor just opened: one from a reopen may be parked when it is closed.
void remember(int fd, const std::string& path, int access, bool parkable) {
    OpenedFile file{path, access, 0, 0};
    struct stat info {};
    if (parkable && fstat(fd, &info) == 0) {
        file.device = info.st_dev;
        file.inode = info.st_ino;
    } else {
        parkable = false;
    }
    Parking& p = parking();
    std::lock_guard<std::mutex> guard(p.lock);
    if (parkable)
        p.opened[fd] = std::move(file);
    else
        p.opened.erase(fd);  // the number may have belonged to a descriptor closed some other way
}

// A parked descriptor for the path and access that still names the file at that path, or -1.
int takeParked(const std::string& path, int access) {
    Parking& p = parking();
    std::unique_lock<std::mutex> guard(p.lock);
    auto found = std::find_if(p.parked.begin(), p.parked.end(), [&](const auto& entry) {
        return entry.second.access == access && entry.second.path == path;
    });
    if (found == p.parked.end()) return -1;
    auto entry = *found;
    p.parked.erase(found);
    guard.unlock();
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || info.st_dev != entry.second.device || info.st_ino != entry.second.inode ||
        lseek(entry.first, 0, SEEK_SET) != 0) {
        close(entry.first);
        return -1;
    }
    guard.lock();
    p.opened.emplace(entry.first, std::move(entry.second));
    return entry.first;
}

// Closes every parked descriptor of the path (the file is about to be deleted).
void dropParked(const std::string& path) {
    Parking& p = parking();
    std::lock_guard<std::mutex> guard(p.lock);
    for (auto it = p.parked.begin(); it != p.parked.end();) {
        if (it->second.path == path) {
            close(it->first);
            it = p.parked.erase(it);
        } else {
            ++it;
        }
    }
}

// True when the descriptor was parked rather than closed.
bool park(int fd) {
    Parking& p = parking();
    std::lock_guard<std::mutex> guard(p.lock);
    auto found = p.opened.find(fd);
    if (found == p.opened.end()) return false;
    if (p.parked.size() >= kParkedLimit) {
        close(p.parked.front().first);
        p.parked.erase(p.parked.begin());
    }
    p.parked.emplace_back(fd, std::move(found->second));
    p.opened.erase(found);
    return true;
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
        dropParked(path);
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
        const bool reusable = (style & (OF_REOPEN | OF_CREATE | OF_EXIST)) == OF_REOPEN;
        int fd = reusable ? takeParked(path, flags) : -1;
        if (fd < 0) {
            fd = openDescriptor(path, flags);
            if (fd < 0) {
                failOpen(record, path, errno);
                return HFILE_ERROR;
            }
            if (!(style & OF_EXIST)) remember(fd, path, flags, reusable);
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
    if (park(file)) return 0;
    // close is not retried: the descriptor is released even when it reports EINTR.
    return close(file) == 0 || errno == EINTR ? 0 : HFILE_ERROR;
}
