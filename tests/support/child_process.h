// Work done in a child process, as another program would do it, and the numbers it reports back.
#pragma once

#include <functional>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>

// Runs work in a child process and waits for it: the child's exit code, or -1 when it did not exit.
inline int exitOfChild(const std::function<int()>& work) {
    pid_t child = fork();
    if (child == 0) _exit(work());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The same, with the child's files growing to at most limit bytes: a write past it fails with EFBIG.
inline int exitOfChildUnderSizeLimit(rlim_t limit, const std::function<int()>& work) {
    return exitOfChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        rlimit size{limit, limit};
        setrlimit(RLIMIT_FSIZE, &size);
        return work();
    });
}

// The last of the numbers a child writes into the pipe, once wanted have come, or, with wanted 0,
// once they stop coming (the pipe closed, or nothing for timeoutMs).
inline std::uint32_t lastReport(int pipe, std::uint32_t wanted, int timeoutMs = 10000) {
    std::uint32_t last = 0;
    for (std::uint32_t got = 0; wanted == 0 || got < wanted; ++got) {
        pollfd waiting{pipe, POLLIN, 0};
        if (poll(&waiting, 1, timeoutMs) <= 0) break;
        std::uint32_t n = 0;
        if (read(pipe, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) break;
        last = n;
    }
    return last;
}

// Starts work in a child process that reports numbers into the pipe it is given; once wanted reports
// have come and pause microseconds more have passed, kills it. The last number it reported, and
// whether it was still running to be killed.
struct KilledChild {
    std::uint32_t lastReport = 0;
    bool wasRunning = false;
};

inline KilledChild killAfterReports(const std::function<void(int report)>& work, std::uint32_t wanted,
                                    useconds_t pause) {
    KilledChild result;
    int pipes[2];
    if (pipe(pipes) != 0) return result;
    pid_t child = fork();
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
    if (std::uint32_t late = lastReport(pipes[0], 0); late != 0) result.lastReport = late;
    close(pipes[0]);
    return result;
}
