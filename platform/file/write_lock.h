// A lock that keeps other writers away from a file while the program writes it: an open-file-
// description lock for writing over the whole file (fcntl F_OFD_SETLK), held on a descriptor of its
// own until it is released or destroyed. It conflicts with the same lock of another process or
// another open of the file, and with POSIX record locks (F_SETLK) of other programs; readers that
// take no lock are not stopped. Advisory, as every lock on the host: a program that writes without
// asking is not kept out.
#pragma once

class WriteLock {
public:
    WriteLock() = default;
    ~WriteLock() { release(); }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

    // Takes the lock on the file without waiting, after releasing one held before; false only when
    // another open of the file holds a lock on it. A file that cannot be opened for writing, or whose
    // file system takes no locks, is not locked and not refused: the writes that follow report it.
    bool lock(const char* fileName);
    void release();
    // Whether the lock is held on the file open on descriptor (the same file, whatever its names).
    bool holds(int descriptor) const;
    // Whether a lock is held (a file that could not be opened for writing, or on a file system
    // without locks, has none).
    bool locked() const { return descriptor_ >= 0; }

private:
    int descriptor_ = -1;
};
