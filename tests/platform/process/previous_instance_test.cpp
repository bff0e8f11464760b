/*
 * Checks that one process at a time can hold a program's lock, which shows up as a file named
 * after the program. A process that already holds the lock succeeds when it claims again, so a
 * refusal can be seen only from another process; the tests therefore claim in a child and read the
 * outcome from its exit code. The environment picks the lock's folder, so it has to be set before
 * the claim.
 */
#include "platform/process/previous_instance.h"

#include "tests/support/child_process.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kClaimed = 10;
constexpr int kRefused = 11;

// Claims the lock in a child process and reports the outcome.
int claimInChild(const char* program) {
    return exitOfChild([&] { return claimSingleInstance(program) ? kClaimed : kRefused; });
}

class PreviousInstanceTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1); }
    ScratchFolder runtime_;
};

TEST_F(PreviousInstanceTest, SecondClaimFailsWhileTheFirstHoldsTheLock) {
    EXPECT_EQ(claimInChild("quillmox"), kClaimed);  // the child's lock ended with it
    ASSERT_TRUE(claimSingleInstance("quillmox"));
    EXPECT_TRUE(claimSingleInstance("quillmox"));  // the holder asking again
    EXPECT_EQ(claimInChild("quillmox"), kRefused);
    EXPECT_EQ(claimInChild("raskovel"), kClaimed);  // one lock per program
    EXPECT_EQ(access(runtime_.file("quillmox.lock").c_str(), F_OK), 0);
}

TEST_F(PreviousInstanceTest, LockIsNotPassedToStartedPrograms) {
    // A child takes the lock, starts a long-running program and ends; the program must not keep
    // the lock alive.
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t holder = fork();
    if (holder == 0) {
        close(pipeFds[0]);
        if (!claimSingleInstance("quillmox"))
            _exit(1);
        pid_t sleeper = 0;
        char sleepName[] = "sleep", seconds[] = "30";
        char* argv[] = {sleepName, seconds, nullptr};
        if (posix_spawnp(&sleeper, "sleep", nullptr, nullptr, argv, environ) != 0)
            _exit(1);
        (void)!write(pipeFds[1], &sleeper, sizeof sleeper);
        // _exit skips the exit handlers and output buffers copied from the test process.
        _exit(0);
    }
    // With this end still open here, the read below would wait forever if the child ended before
    // writing.
    close(pipeFds[1]);
    pid_t sleeper = 0;
    ssize_t got = read(pipeFds[0], &sleeper, sizeof sleeper);
    close(pipeFds[0]);
    int status = 0;
    // Once the holder has ended, its own hold is gone, and just the sleeper could still keep the
    // lock.
    waitpid(holder, &status, 0);
    ASSERT_EQ(got, static_cast<ssize_t>(sizeof sleeper));
    EXPECT_EQ(claimInChild("quillmox"), kClaimed);
    kill(sleeper, SIGKILL);
}

TEST_F(PreviousInstanceTest, WithoutRuntimeDirTheSettingsDirectoryHoldsTheLock) {
    unsetenv("XDG_RUNTIME_DIR");
    setenv("FERNWICK_WINDIR", runtime_.file("settings").c_str(), 1);
    ASSERT_TRUE(claimSingleInstance("raskovel"));
    EXPECT_EQ(access(runtime_.file("settings/raskovel.lock").c_str(), F_OK), 0);
    EXPECT_EQ(claimInChild("raskovel"), kRefused);
}

}  // namespace
