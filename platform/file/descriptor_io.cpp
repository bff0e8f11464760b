/*
 * Opens, reads, writes and truncates through raw descriptors, hiding interrupted calls and partial
 * transfers from the callers. Each transfer names its offset, so the descriptor's own file
 * position is neither used nor moved. A write first passes a fault point shared by the whole
 * process, which arming sets to strike the nth write from then on and which disarms itself as it
 * strikes.
 */
#include "platform/file/descriptor_io.h"

#include "platform/file/write_fault.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

struct ArmedFault {
    std::uint64_t remaining = 0;  // 0: disarmed
    WriteFaultAction action = WriteFaultAction::Fail;
    int error = 0;
    std::uint64_t part = 0;
};

ArmedFault armed;

// Why a descriptor just opened does not serve (an errno value), or 0 once it blocks again.
int refusalOf(int descriptor, FileKind kind, struct stat& info) {
    if (fstat(descriptor, &info) != 0)
        return errno;
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    if (kind == FileKind::regular && !S_ISREG(info.st_mode))
        return EINVAL;
    // Only the open needed O_NONBLOCK. Left set, it could make a later read fail with EAGAIN,
    // which readAllAt takes for an error.
    if (fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0)
        return errno;
    return 0;
}

}  // namespace

void armWriteFault(std::uint64_t nth, WriteFaultAction action, int error, std::uint64_t part) {
    armed = ArmedFault{nth, action, error, part};
}

void disarmWriteFault() { armed = ArmedFault{}; }

int openDescriptor(const char* path, int flags, FileKind kind, struct stat* status) {
    int descriptor;
    do {
        descriptor = open(path, flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return -1;
    struct stat info {};
    const int error = refusalOf(descriptor, kind, info);
    if (error != 0) {
        // Closing may change errno, so the reason is set after it.
        close(descriptor);
        errno = error;
        return -1;
    }
    if (status != nullptr)
        *status = info;
    return descriptor;
}

std::int64_t readAllAt(int descriptor, void* buffer, std::size_t size, std::uint64_t offset) {
    auto* bytes = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        // After 60 of 100 bytes, the next round asks for 40 at offset plus 60.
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
    // The test for zero comes first so that a disarmed counter is not decremented and wrapped.
    // Armed with 3, two writes pass and the third is struck.
    if (armed.remaining != 0 && --armed.remaining == 0) {
        const ArmedFault fault = armed;
        disarmWriteFault();
        if (fault.action == WriteFaultAction::Fail) {
            errno = fault.error;
            return false;
        }
        stops = true;
        allowed = static_cast<std::size_t>(std::min<std::uint64_t>(fault.part, size));
    }
    const auto* bytes = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < allowed) {
        const ssize_t put = pwrite(descriptor, bytes + done, allowed - done, static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            if (put == 0)
                errno = ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(put);
    }
    // Ends the process even when the part itself could not be written. _exit runs no exit
    // handlers, so joined writes still in memory are not flushed.
    if (stops)
        _exit(kWriteFaultExitCode);
    return done == size;
}

bool truncateDescriptor(int descriptor, std::uint64_t size) {
    int result;
    do {
        result = ftruncate(descriptor, static_cast<off_t>(size));
    } while (result != 0 && errno == EINTR);
    return result == 0;
}
