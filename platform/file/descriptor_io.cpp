/*
 * Thin wrappers over Linux descriptor and path calls: opening, reading, writing, copying,
 * resizing, syncing, naming, renaming and removing. Failure is told by the return value with the
 * reason in errno. While a recording runs, calls that succeed in changing or syncing a file also
 * hand a FileOperation to the recorder, and a short write hands over the bytes that did land. Two
 * process-wide variables hold state: the armed fault, which writeAllAt() counts down, and the sync
 * setting, which is only stored here for callers to ask about.
 */
#include "platform/file/descriptor_io.h"

#include "platform/file/write_fault.h"
#include "platform/file/write_recorder.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

bool synced = true;  // outputsSynced

struct ArmedFault {
    std::uint64_t remaining = 0;  // 0: disarmed
    WriteFaultAction action = WriteFaultAction::Fail;
    int error = 0;
    // Bytes the stopping write may still put into the file; not used when the action is Fail.
    std::uint64_t part = 0;
};

ArmedFault armed;

// Why a descriptor just opened does not serve (an errno value), or 0 once it blocks again.
int refusalOf(int descriptor, FileKind kind, struct stat& info) {
    if (fstat(descriptor, &info) != 0)
        return errno;
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    // Pipes and devices pass for any other kind; a directory is refused for every kind.
    if (kind == FileKind::regular && !S_ISREG(info.st_mode))
        return EINVAL;
    // openDescriptor() sets O_NONBLOCK only for the open itself; left on, later reads of a pipe
    // could fail with EAGAIN instead of waiting.
    if (fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0)
        return errno;
    return 0;
}

// Device and inode together identify a file without a path, so operations on an unnamed or renamed
// file can still be matched. If fstat fails, the zeroed struct gives the identity 0, 0.
FileIdentity identityOf(int descriptor) {
    struct stat info {};
    fstat(descriptor, &info);
    return {info.st_dev, info.st_ino};
}

// The path made absolute by the current folder, as the recording names files.
std::string absolute(const char* path) {
    if (path[0] == '/')
        return path;
    char current[PATH_MAX];
    // Nothing is normalised: "a/../b" in /x becomes "/x/a/../b". When the current folder cannot be
    // told, the path stays relative.
    return getcwd(current, sizeof current) != nullptr ? std::string(current) + "/" + path : path;
}

void record(FileOperation::Kind kind, int descriptor, std::string path = {}, std::uint64_t offset = 0,
            std::string bytes = {}) {
    FileOperation operation;
    operation.kind = kind;
    // Operations on names alone pass -1 and leave the identity at its default.
    if (descriptor >= 0)
        operation.file = identityOf(descriptor);
    operation.path = std::move(path);
    operation.offset = offset;
    operation.bytes = std::move(bytes);
    recordFileOperation(std::move(operation));
}

// What opening with flags did to the files, for the recording: a file made, or one emptied.
void recordOpen(const char* path, int flags, bool existed, int descriptor) {
    // A file just made is empty already, so O_CREAT with O_TRUNC gives one record, not two. An
    // existing file opened with O_TRUNC is recorded as cut to size 0, the default offset.
    if (!existed && (flags & O_CREAT))
        record(FileOperation::Kind::made, descriptor, absolute(path));
    else if (flags & O_TRUNC)
        record(FileOperation::Kind::truncate, descriptor);
}

}  // namespace

// The nth call of writeAllAt() from now on is hit, 1 being the very next; 0 arms nothing.
void armWriteFault(std::uint64_t nth, WriteFaultAction action, int error, std::uint64_t part) {
    armed = ArmedFault{nth, action, error, part};
}

void disarmWriteFault() { armed = ArmedFault{}; }

int openDescriptor(const char* path, int flags, FileKind kind, struct stat* status) {
    struct stat before {};
    const bool recording = recordingFileOperations();
    // This must be asked before the open, since afterwards a file made by O_CREAT exists like any
    // other.
    const bool existed = recording && stat(path, &before) == 0;
    int descriptor;
    do {
        // O_NONBLOCK keeps the open of a pipe without a writer from hanging before its type can be
        // checked, and O_NOCTTY keeps a terminal from becoming the controlling one.
        descriptor = open(path, flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return -1;
    struct stat info {};
    const int error = refusalOf(descriptor, kind, info);
    if (error != 0) {
        close(descriptor);
        // Set after close(), which may change errno itself.
        errno = error;
        return -1;
    }
    if (status != nullptr)
        *status = info;
    if (recording)
        recordOpen(path, flags, existed, descriptor);
    return descriptor;
}

int openUnnamedDescriptor(const char* folder, mode_t mode) {
    int descriptor;
    do {
        // Without O_EXCL, which would forbid it, the file can later be given a name by
        // nameDescriptor().
        descriptor = open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor >= 0 && recordingFileOperations())
        record(FileOperation::Kind::made, descriptor);
    return descriptor;
}

int openUniqueDescriptor(std::string& pattern) {
    // The pattern must end in XXXXXX; mkostemp writes the chosen characters over them, which is
    // how the caller learns the name.
    const int descriptor = mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor >= 0 && recordingFileOperations())
        record(FileOperation::Kind::made, descriptor, absolute(pattern.c_str()));
    return descriptor;
}

// A count below size means the file ended: 100 bytes asked at offset 950 of a 1000-byte file give
// 50, then a read of 0 ends the loop. An error returns -1 even after some bytes were read.
std::int64_t readAllAt(int descriptor, void* buffer, std::size_t size, std::uint64_t offset) {
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = pread(descriptor, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
}

bool writeAllAt(int descriptor, const void* buffer, std::size_t size, std::uint64_t offset) {
    // The fault point: the armed write fails at once, or writes its first part and ends the process.
    std::size_t allowed = size;
    bool stops = false;
    // Armed with 3, two calls lower the count to 1 and the third reaches 0 and is hit. Calls are
    // counted, not pwrite rounds, so a write of size 0 counts too.
    if (armed.remaining != 0 && --armed.remaining == 0) {
        const ArmedFault fault = armed;
        disarmWriteFault();
        if (fault.action == WriteFaultAction::Fail) {
            errno = fault.error;
            return false;
        }
        stops = true;
        // A part larger than the write is cut to it: part 10 of a 4-byte write lets all 4 through.
        allowed = static_cast<std::size_t>(std::min<std::uint64_t>(fault.part, size));
    }
    const auto* bytes = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < allowed) {
        const ssize_t put = pwrite(descriptor, bytes + done, allowed - done, static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            // A pwrite that returns 0 sets no errno, so the caller is given a reason here.
            if (put == 0)
                errno = ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(put);
    }
    // _exit runs no destructors or exit handlers, so nothing tidies up after the partial write, as
    // with a kill.
    if (stops)
        _exit(kWriteFaultExitCode);
    // A write that failed midway has still changed the file, so the bytes that landed are recorded
    // although the result is false.
    if (done > 0 && recordingFileOperations())
        record(FileOperation::Kind::write, descriptor, {}, offset, std::string(bytes, done));
    return done == size;
}

bool truncateDescriptor(int descriptor, std::uint64_t size) {
    int result;
    do {
        result = ftruncate(descriptor, static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    if (result == 0 && recordingFileOperations())
        record(FileOperation::Kind::truncate, descriptor, {}, size);
    return result == 0;
}

bool copyBetween(int from, std::uint64_t fromOffset, int to, std::uint64_t toOffset, std::uint64_t length) {
    constexpr std::size_t kChunk = std::size_t{64} * 1024;
    std::vector<char> chunk;
    std::uint64_t done = 0;
    while (done < length) {
        // copy_file_range advances these copies instead of the descriptors' own positions; they
        // are worked out afresh from done each round.
        loff_t source = static_cast<loff_t>(fromOffset + done);
        loff_t target = static_cast<loff_t>(toOffset + done);
        // The kernel copies itself where it can; a recording needs the bytes, which a copy through
        // the program's memory hands it.
        ssize_t copied = -1;
        // With copied at -1, this preset errno leads into the copy through memory when the kernel
        // call is skipped for a recording. There, 100 KiB goes as 64 KiB and then 36 KiB.
        errno = EXDEV;
        if (!recordingFileOperations())
            copied = copy_file_range(from, &source, to, &target, static_cast<std::size_t>(length - done), 0);
        if (copied < 0 && errno == EINTR)
            continue;
        if (copied < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
            if (chunk.empty())
                chunk.resize(kChunk);
            const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(length - done, chunk.size()));
            copied = readAllAt(from, chunk.data(), wanted, fromOffset + done);
            if (copied > 0 && !writeAllAt(to, chunk.data(), static_cast<std::size_t>(copied), toOffset + done))
                copied = -1;
        }
        if (copied <= 0) {
            // The source ended before length bytes were copied.
            if (copied == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<std::uint64_t>(copied);
    }
    return true;
}

bool reserveRoom(int descriptor, std::uint64_t length) {
    // fallocate refuses a length of 0 with EINVAL.
    if (length == 0)
        return true;
    int result;
    do {
        result = fallocate(descriptor, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length));
    } while (result != 0 && errno == EINTR);
    // The file's size stays as it was. A file system that cannot reserve counts as success, so
    // true does not prove that room is set aside.
    return result == 0 || errno == EOPNOTSUPP;
}

bool syncDescriptor(int descriptor) {
    int result;
    do {
        result = fsync(descriptor);
    } while (result != 0 && errno == EINTR);
    if (result == 0 && recordingFileOperations())
        record(FileOperation::Kind::sync, descriptor);
    return result == 0;
}

// Syncing a folder makes the names in it durable, such as one just renamed; syncing the file alone
// does not promise that.
bool syncFolder(const char* folder) {
    const int descriptor = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool done = fsync(descriptor) == 0;
    const int error = errno;
    close(descriptor);
    if (done && recordingFileOperations())
        record(FileOperation::Kind::folderSync, -1, absolute(folder));
    errno = error;
    return done;
}

void startWritingOut(int descriptor, std::uint64_t offset, std::uint64_t length) {
    // Only a request: whatever it answers, the sync that counts comes later.
    sync_file_range(descriptor, static_cast<off_t>(offset), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
}

bool outputsSynced() { return synced; }

void setOutputsSynced(bool on) { synced = on; }

bool nameDescriptor(int descriptor, const char* path) {
    const std::string open = "/proc/self/fd/" + std::to_string(descriptor);
    // The link through /proc must be followed to reach the file itself. The second way is skipped
    // on EEXIST so that this errno reaches nameBeside(), which then tries its next number; linkat
    // never replaces an existing name.
    const bool named = linkat(AT_FDCWD, open.c_str(), AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0 ||
                       (errno != EEXIST && linkat(descriptor, "", AT_FDCWD, path, AT_EMPTY_PATH) == 0);
    if (named && recordingFileOperations())
        record(FileOperation::Kind::named, descriptor, absolute(path));
    return named;
}

bool renamePath(const char* from, const char* to) {
    // An existing file at the new name is replaced in one step, so the name never goes missing.
    if (rename(from, to) != 0)
        return false;
    if (recordingFileOperations()) {
        FileOperation operation;
        operation.kind = FileOperation::Kind::renamed;
        operation.path = absolute(from);
        operation.target = absolute(to);
        recordFileOperation(std::move(operation));
    }
    return true;
}

bool removePath(const char* path) {
    if (unlink(path) != 0)
        return false;
    if (recordingFileOperations())
        record(FileOperation::Kind::removed, -1, absolute(path));
    return true;
}
