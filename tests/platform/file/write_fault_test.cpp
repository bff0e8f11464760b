// The fault point of the file layer's writes: the armed write fails or stops the process inside it,
// the writes before it go through, and it fires once.
#include "platform/file/descriptor_io.h"
#include "platform/file/write_fault.h"

#include "tests/support/child_process.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

TEST(WriteFault, TheArmedWriteFailsOnceAndTheOthersGoThrough) {
    ScratchFolder folder;
    const int fd = open(folder.file("f").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    armWriteFault(2, WriteFaultAction::Fail, ENOSPC);
    EXPECT_TRUE(writeAllAt(fd, "ab", 2, 0));
    errno = 0;
    EXPECT_FALSE(writeAllAt(fd, "cd", 2, 2));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_TRUE(writeAllAt(fd, "ef", 2, 2)) << "the fault fires once";
    close(fd);
    EXPECT_EQ(folder.read("f"), "abef");
}

TEST(WriteFault, StopEndsTheProcessWithThePartWritten) {
    ScratchFolder folder;
    const std::string path = folder.file("f");
    const int code = exitOfChild([&] {
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        armWriteFault(2, WriteFaultAction::Stop, 0, 3);
        writeAllAt(fd, "first", 5, 0);
        writeAllAt(fd, "SECOND", 6, 5);
        return 0;
    });
    EXPECT_EQ(code, kWriteFaultExitCode);
    EXPECT_EQ(folder.read("f"), "firstSEC");
}

}  // namespace
