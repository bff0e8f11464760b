// Work done in a child process, as another program would do it: its exit code, the numbers it
// reports back, a kill at a chosen moment, a file-size limit, a small disk, a user who is not root.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <string>

// Runs work in a child process and waits for it: the child's exit code, or -1 when it did not exit.
int exitOfChild(const std::function<int()>& work);

// The same, with the child's files growing to at most limit bytes: a write past it fails with EFBIG.
int exitOfChildUnderSizeLimit(rlim_t limit, const std::function<int()>& work);

// Runs work in a child process that has a file system of size bytes of its own over folder (a tmpfs
// in a mount namespace of the child's): a write past its room fails with ENOSPC, as on a full disk.
// What work leaves there goes with the child, so work checks it itself. kNoSmallDisk when the child
// may not mount one; a test then skips.
constexpr int kNoSmallDisk = 77;
int exitOfChildOnASmallDisk(std::uint64_t size, const std::string& folder, const std::function<int()>& work);

// The exit code of a child that could not become an unprivileged user; a test then skips.
constexpr int kNoUnprivilegedUser = 77;
// The user and group a root test process drops to (nobody, nogroup on Debian).
constexpr uid_t kUnprivilegedUser = 65534;
constexpr gid_t kUnprivilegedGroup = 65534;

// Runs work in a child process; when the tests run as root, the child first drops to
// kUnprivilegedUser. The child's exit code, kNoUnprivilegedUser when it could not drop or cannot
// reach the folder mustReach (a build inside a folder only root may enter), or -1.
int exitOfUnprivilegedChild(const std::function<int()>& work, const std::string& mustReach = {});

// The folder of the running test program, where the run-time libraries it loads are found.
std::string testProgramFolder();

// How long a parent waits for the next number a child reports.
constexpr int kReportTimeoutMs = 10000;

// The last of the numbers a child writes into the pipe, once wanted have come, or, with wanted 0,
// once they stop coming (the pipe closed, or nothing for timeoutMs).
std::uint32_t lastReport(int pipe, std::uint32_t wanted, int timeoutMs = kReportTimeoutMs);

// Starts work in a child process that reports numbers into the pipe it is given; once wanted reports
// have come and pause microseconds more have passed, kills it. The last number it reported, and
// whether it was still running to be killed.
struct KilledChild {
    std::uint32_t lastReport = 0;
    bool wasRunning = false;
};
KilledChild killAfterReports(const std::function<void(int report)>& work, std::uint32_t wanted, useconds_t pause);

// A child process that holds a POSIX write lock on the whole of a file, as another program that
// writes it does, from its making until release() or its end; held() tells whether it got the lock.
class AnotherProgramsWriteLock {
public:
    explicit AnotherProgramsWriteLock(const std::string& fileName);
    ~AnotherProgramsWriteLock() { release(); }
    AnotherProgramsWriteLock(const AnotherProgramsWriteLock&) = delete;
    AnotherProgramsWriteLock& operator=(const AnotherProgramsWriteLock&) = delete;
    bool held() const { return held_; }
    void release();

private:
    pid_t child_ = -1;
    bool held_ = false;
};
