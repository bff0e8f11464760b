// The queue signal answers "nothing new" only while nothing has woken its descriptor since it last
// settled, whichever process wrote.
#include "platform/file/queue_signal.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(QueueSignal, QuietOnlyUntilTheDescriptorIsWoken) {
    QueueSignal unwatched;
    EXPECT_FALSE(unwatched.quiet()) << "without a ring it always says maybe";

    int pipes[2];
    ASSERT_EQ(pipe(pipes), 0);
    QueueSignal signal;
    signal.watch(pipes[0]);
    if (!signal.quiet()) GTEST_SKIP() << "io_uring is not available here";
    char byte = 'x';
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(write(pipes[1], &byte, 1), 1);
        EXPECT_FALSE(signal.quiet()) << round;
        signal.settle();
        ASSERT_EQ(read(pipes[0], &byte, 1), 1);
        EXPECT_TRUE(signal.quiet()) << round;
    }
    // A write by another process, and a mark the program's other system calls have already taken
    // into a completion.
    pid_t child = fork();
    if (child == 0) _exit(write(pipes[1], &byte, 1) == 1 ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_FALSE(signal.quiet());
    signal.settle();
    ASSERT_EQ(read(pipes[0], &byte, 1), 1);
    EXPECT_TRUE(signal.quiet());
    close(pipes[0]);
    close(pipes[1]);
}

}  // namespace
