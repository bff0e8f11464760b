/*
 * Forks a child for each piece of work, so that a limit, mount, change of user or lock touches the
 * child and not the test process. The exit-code helpers all end in one fork-and-wait function and
 * differ in what the child sets up before the work runs. The kill helper and the lock holder fork
 * by themselves, hear from the child through a pipe and end it with SIGKILL.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <climits>
#include <csignal>

int exitOfChild(const std::function<int()>& work) {
    const pid_t child = fork();
    // _exit skips the exit handlers and stdio buffers the child copied from its parent, which
    // would otherwise run and be flushed twice.
    if (child == 0)
        _exit(work());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int exitOfChildUnderSizeLimit(rlim_t limit, const std::function<int()>& work) {
    return exitOfChild([&] {
        // SIGXFSZ by default ends the process at a write past the limit; ignored, it leaves work
        // an error to see.
        signal(SIGXFSZ, SIG_IGN);
        rlimit size{limit, limit};
        setrlimit(RLIMIT_FSIZE, &size);
        return work();
    });
}

int exitOfChildOnASmallDisk(std::uint64_t size, const std::string& folder, const std::function<int()>& work) {
    return exitOfChild([&] {
        // The mount stays the child's: none of its mounts reach the parent's namespace.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return kNoSmallDisk;
        const std::string options = "size=" + std::to_string(size);
        if (mount("fernwick-small-disk", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
            return kNoSmallDisk;
        return work();
    });
}

int exitOfUnprivilegedChild(const std::function<int()>& work, const std::string& mustReach) {
    return exitOfChild([&] {
        // The user goes last: once setuid has given up root, setgroups and setgid would be
        // refused.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kUnprivilegedGroup) != 0 ||
                               setuid(kUnprivilegedUser) != 0 || geteuid() == 0))
            return kNoUnprivilegedUser;
        if (!mustReach.empty() && access(mustReach.c_str(), X_OK) != 0)
            return kNoUnprivilegedUser;
        return work();
    });
}

std::string testProgramFolder() {
    char path[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    std::string folder(path, static_cast<std::size_t>(length));
    return folder.substr(0, folder.rfind('/'));
}

std::uint32_t lastReport(int pipe, std::uint32_t wanted, int timeoutMs) {
    std::uint32_t last = 0;
    // The timeout starts anew for each number, so wanted 3 at 10000 ms can take almost 30 seconds.
    // A closed pipe wakes poll and makes read return 0, which ends the loop.
    for (std::uint32_t got = 0; wanted == 0 || got < wanted; ++got) {
        pollfd waiting{pipe, POLLIN, 0};
        if (poll(&waiting, 1, timeoutMs) <= 0)
            break;
        std::uint32_t n = 0;
        if (read(pipe, &n, sizeof n) != static_cast<ssize_t>(sizeof n))
            break;
        last = n;
    }
    return last;
}

KilledChild killAfterReports(const std::function<void(int report)>& work, std::uint32_t wanted, useconds_t pause) {
    KilledChild result;
    int pipes[2];
    if (pipe(pipes) != 0)
        return result;
    const pid_t child = fork();
    if (child < 0) {  // no child to kill: kill(-1) would reach every process we may signal
        close(pipes[0]);
        close(pipes[1]);
        return result;
    }
    if (child == 0) {
        close(pipes[0]);
        work(pipes[1]);
        _exit(0);
    }
    close(pipes[1]);
    result.lastReport = lastReport(pipes[0], wanted);
    usleep(pause);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    result.wasRunning = WIFSIGNALED(status);
    // Numbers sent during the pause are still in the pipe: with wanted 3, and 4 and 5 sent before
    // the kill, the result is 5.
    if (std::uint32_t late = lastReport(pipes[0], 0); late != 0)
        result.lastReport = late;
    close(pipes[0]);
    return result;
}

AnotherProgramsWriteLock::AnotherProgramsWriteLock(const std::string& fileName) {
    int ready[2];
    if (pipe(ready) != 0)
        return;
    child_ = fork();
    if (child_ == 0) {
        const int file = open(fileName.c_str(), O_RDWR);
        // A zero l_len reaches to the end of the file, however far it grows. The lock needs a
        // process of its own, since fcntl locks never conflict within one.
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        const char locked = file >= 0 && fcntl(file, F_SETLK, &whole) == 0 ? 'y' : 'n';
        if (write(ready[1], &locked, 1) != 1)
            _exit(1);
        pause();
        _exit(0);
    }
    char locked = 0;
    held_ = child_ > 0 && read(ready[0], &locked, 1) == 1 && locked == 'y';
    close(ready[0]);
    close(ready[1]);
}

void AnotherProgramsWriteLock::release() {
    if (child_ <= 0)
        return;
    // The kernel drops the lock as the child ends; waiting makes sure of that before the return.
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
    child_ = -1;
    held_ = false;
}
