#include "platform/file/write_lock.h"

#include "platform/file/descriptor_io.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool WriteLock::lock(const char* fileName) {
    release();
    const int descriptor = openDescriptor(fileName, O_WRONLY);
    if (descriptor < 0)
        return true;
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;  // from the start, l_len 0: to any end the file will have
    // F_OFD_SETLK does not wait, so it is never interrupted.
    if (fcntl(descriptor, F_OFD_SETLK, &whole) == 0) {
        descriptor_ = descriptor;
        return true;
    }
    const bool taken = errno == EAGAIN || errno == EACCES;
    close(descriptor);
    return !taken;
}

void WriteLock::release() {
    if (descriptor_ >= 0)
        close(descriptor_);  // closing the only descriptor of its open ends the lock
    descriptor_ = -1;
}

bool WriteLock::holds(int descriptor) const {
    struct stat locked {};
    struct stat other {};
    return descriptor_ >= 0 && fstat(descriptor_, &locked) == 0 && fstat(descriptor, &other) == 0 &&
           locked.st_dev == other.st_dev && locked.st_ino == other.st_ino;
}
