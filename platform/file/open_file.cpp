// OpenFile and the handle-based file calls over POSIX descriptors.
#include "platform/file/open_file.h"

#include "platform/file/change_watch.h"
#include "platform/file/descriptor_io.h"
#include "platform/file/file_contents.h"
#include "platform/file/file_layer_lock.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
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
// path with the same access takes it back, provided the file has not changed under its name: its
// change watch shows nothing, or else the path still names the file the descriptor is open on (same
// device and inode). The file then behaves as if opened afresh: its position is at the start,
// another program's writes are seen (they reach the same file, and what was read ahead of them is
// dropped), a file replaced or deleted under the name is opened anew, and a parked descriptor locks
// nothing. At most kParkedLimit descriptors are parked; the oldest is closed for a new one.
//
// Every descriptor OpenFile hands out keeps its position here and reads and writes through the
// contents of its file (file_contents.h); other descriptors are read and written directly.
constexpr std::size_t kParkedLimit = 8;

struct OpenedFile {
    std::string path;
    int access = 0;
    bool parkable = false;
    bool parked = false;
    std::uint64_t position = 0;
    std::shared_ptr<FileContents> contents;
};

struct Parking {
    // The descriptors OpenFile handed out and has not closed for good, by descriptor (all below
    // kExistResult); a parked one stays in its place.
    std::vector<std::unique_ptr<OpenedFile>> known;
    std::vector<int> parked;  // oldest first
};

Parking& parking() {
    static Parking* instance = new Parking;  // never destroyed: closes may come during exit
    return *instance;
}

OpenedFile* knownFile(int fd) {
    auto& known = parking().known;
    return fd >= 0 && static_cast<std::size_t>(fd) < known.size() ? known[fd].get() : nullptr;
}

// The record of a descriptor in use: handed out and not closed since.
OpenedFile* openedFile(int fd) {
    OpenedFile* file = knownFile(fd);
    return file && !file->parked ? file : nullptr;
}

// A write through a descriptor opened for reading fails at once, as it would on the descriptor.
bool writable(const OpenedFile& file) {
    if (file.access != O_RDONLY) return true;
    errno = EBADF;
    return false;
}

// Closes a descriptor for good, its file's joined writes written out first; false when they fail.
bool closeForGood(int fd) {
    std::unique_ptr<OpenedFile> file = std::move(parking().known[fd]);
    bool written = true;
    if (file->contents->dirty()) written = flushJoinedWrites() && file->contents->takeError() == 0;
    file.reset();
    const bool closed = close(fd) == 0 || errno == EINTR;
    return written && closed;
}

// Notes a descriptor just opened: one from a reopen may be parked when it is closed.
bool remember(int fd, const std::string& path, int access, bool parkable) {
    struct stat info {};
    if (fstat(fd, &info) != 0) return false;
    auto& known = parking().known;
    if (known.size() <= static_cast<std::size_t>(fd)) known.resize(static_cast<std::size_t>(fd) + 1);
    known[fd] = std::make_unique<OpenedFile>(
        OpenedFile{path, access, parkable, false, 0, contentsFor(path, info.st_dev, info.st_ino)});
    return true;
}

// A parked descriptor for the path and access whose file is still the one at that path, or -1.
int takeParked(std::string_view path, int access) {
    Parking& p = parking();
    auto found = std::find_if(p.parked.begin(), p.parked.end(), [&](int fd) {
        const OpenedFile& file = *p.known[fd];
        return file.access == access && file.path == path;
    });
    if (found == p.parked.end()) return -1;
    const int fd = *found;
    p.parked.erase(found);
    OpenedFile& file = *p.known[fd];
    FileContents& contents = *file.contents;
    collectChanges();
    if (contents.changedSinceSeen()) {
        if (anyJoinedWrites()) flushJoinedWrites();
        contents.forget();
        struct stat info {};
        if (stat(std::string(path).c_str(), &info) != 0 || info.st_dev != contents.device() ||
            info.st_ino != contents.inode()) {
            closeForGood(fd);
            return -1;
        }
        contents.markSeen();
    }
    file.parked = false;
    file.position = 0;
    return fd;
}

// Closes every parked descriptor of the path (the file is about to be deleted).
void dropParked(const std::string& path) {
    Parking& p = parking();
    for (auto it = p.parked.begin(); it != p.parked.end();) {
        if (p.known[*it]->path == path) {
            closeForGood(*it);
            it = p.parked.erase(it);
        } else {
            ++it;
        }
    }
}

// Parks or closes a descriptor OpenFile handed out; false when it was not one.
bool release(int fd, HFILE& result) {
    Parking& p = parking();
    OpenedFile* file = openedFile(fd);
    if (!file) return false;
    if (!file->parkable) {
        result = closeForGood(fd) ? 0 : HFILE_ERROR;
        return true;
    }
    if (p.parked.size() >= kParkedLimit) {
        closeForGood(p.parked.front());
        p.parked.erase(p.parked.begin());
    }
    file->parked = true;
    p.parked.push_back(fd);
    result = 0;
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
    FileLayerGuard guard(fileLayerLock());
    flushOldJoinedWrites();
    record->cBytes = static_cast<std::uint8_t>(std::min<std::size_t>(sizeof(OFSTRUCT), 0xFF));
    record->fFixedDisk = 1;
    // The most common call first: a reopen that takes back a parked descriptor.
    if ((style & (OF_REOPEN | OF_PARSE | OF_DELETE | OF_CREATE | OF_EXIST)) == OF_REOPEN && accessFlags(style) >= 0) {
        const void* end = memchr(record->szPathName, 0, sizeof record->szPathName);
        const int fd = end ? takeParked(std::string_view(record->szPathName, static_cast<const char*>(end) -
                                                                              record->szPathName),
                                        accessFlags(style))
                           : -1;
        if (fd >= 0) {
            record->nErrCode = 0;
            return static_cast<HFILE>(fd);
        }
    }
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
        if (anyJoinedWrites()) flushJoinedWrites();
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
        // A reopen that could take back a parked descriptor has tried above; this one is parked
        // when it is closed. A descriptor opened anew reads the file from disk, and one created
        // empties it: the joined writes go first.
        const bool reusable = (style & (OF_REOPEN | OF_CREATE | OF_EXIST)) == OF_REOPEN;
        if (!(style & OF_EXIST) && anyJoinedWrites()) flushJoinedWrites();
        const int fd = openDescriptor(path, flags);
        if (fd < 0) {
            failOpen(record, path, errno);
            return HFILE_ERROR;
        }
        if (!(style & OF_EXIST) && !remember(fd, path, flags, reusable)) {
            const int error = errno;
            close(fd);
            fail(record, error);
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
    FileLayerGuard guard(fileLayerLock());
    OpenedFile* opened = openedFile(file);
    if (!opened) {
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
    const std::int64_t got = opened->contents->read(file, buffer, count, opened->position);
    if (got < 0) return static_cast<UINT>(-1);
    opened->position += static_cast<std::uint64_t>(got);
    return static_cast<UINT>(got);
}

UINT _lwrite(HFILE file, const void* buffer, UINT count) {
    FileLayerGuard guard(fileLayerLock());
    OpenedFile* opened = openedFile(file);
    if (!opened) {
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
    if (!writable(*opened)) return static_cast<UINT>(-1);
    if (count == 0) return opened->contents->truncate(file, opened->position) ? 0 : static_cast<UINT>(-1);
    if (!opened->contents->write(file, buffer, count, opened->position)) return static_cast<UINT>(-1);
    opened->position += count;
    return count;
}

std::int64_t _llseek(HFILE file, std::int64_t offset, int origin) {
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin < 0 || origin > 2) return -1;
    FileLayerGuard guard(fileLayerLock());
    OpenedFile* opened = openedFile(file);
    if (!opened) {
        off_t position = lseek(file, static_cast<off_t>(offset), kWhence[origin]);
        return position < 0 ? -1 : static_cast<std::int64_t>(position);
    }
    std::int64_t base = 0;
    if (origin == 1) base = static_cast<std::int64_t>(opened->position);
    if (origin == 2) base = opened->contents->size(file);
    if (base < 0 || (offset < 0 && -offset > base)) {
        errno = EINVAL;
        return -1;
    }
    opened->position = static_cast<std::uint64_t>(base + offset);
    return static_cast<std::int64_t>(opened->position);
}

HFILE _lclose(HFILE file) {
    FileLayerGuard guard(fileLayerLock());
    HFILE result = 0;
    if (release(file, result)) return result;
    // A handle closed again is not closed twice: its descriptor is parked, or another's by now.
    if (knownFile(file)) {
        errno = EBADF;
        return HFILE_ERROR;
    }
    // close is not retried: the descriptor is released even when it reports EINTR.
    return close(file) == 0 || errno == EINTR ? 0 : HFILE_ERROR;
}

std::int64_t readFileAt(int file, void* buffer, std::size_t size, std::uint64_t offset) {
    FileLayerGuard guard(fileLayerLock());
    OpenedFile* opened = openedFile(file);
    return opened ? opened->contents->read(file, buffer, size, offset) : readAllAt(file, buffer, size, offset);
}

bool writeFileAt(int file, const void* buffer, std::size_t size, std::uint64_t offset) {
    FileLayerGuard guard(fileLayerLock());
    OpenedFile* opened = openedFile(file);
    if (!opened) return writeAllAt(file, buffer, size, offset);
    return writable(*opened) && opened->contents->write(file, buffer, size, offset);
}

std::int64_t fileSizeOf(int file) {
    FileLayerGuard guard(fileLayerLock());
    if (OpenedFile* opened = openedFile(file)) return opened->contents->size(file);
    struct stat info {};
    return fstat(file, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
}

bool truncateFileTo(int file, std::uint64_t size) {
    FileLayerGuard guard(fileLayerLock());
    if (OpenedFile* opened = openedFile(file)) return writable(*opened) && opened->contents->truncate(file, size);
    int rc;
    do {
        rc = ftruncate(file, static_cast<off_t>(size));
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

std::uint64_t fileChangeMark(int file) {
    FileLayerGuard guard(fileLayerLock());
    if (OpenedFile* opened = openedFile(file)) return opened->contents->mark();
    return freshChangeMark();
}

bool flushFileWrites() {
    FileLayerGuard guard(fileLayerLock());
    flushJoinedWrites();
    int first = 0;
    auto take = [&](OpenedFile& file) {
        const int error = file.contents->takeError();
        if (first == 0) first = error;
    };
    for (auto& entry : parking().known)
        if (entry) take(*entry);
    errno = first;
    return first == 0;
}
