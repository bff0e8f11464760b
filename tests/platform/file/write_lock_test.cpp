// The write lock on an output: another writer that asks is refused while it is held, a reader is not
// stopped, and the lock ends with its release.
#include "platform/file/write_lock.h"

#include "tests/support/child_process.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>

namespace {

// What another process gets: a write lock of its own, and a read of the file.
int otherProcessLocks(const std::string& name) {
    return exitOfChild([&] {
        WriteLock other;
        return other.lock(name.c_str()) ? 0 : 1;
    });
}

int otherProcessReads(const std::string& name) {
    return exitOfChild([&] {
        const int file = open(name.c_str(), O_RDONLY);
        char byte = 0;
        return file >= 0 && read(file, &byte, 1) == 1 && byte == 'r' ? 0 : 1;
    });
}

TEST(WriteLock, KeepsOtherWritersOutWhileHeldAndReadersNot) {
    ScratchFolder folder;
    const std::string name = folder.write("out.dbf", "records");
    WriteLock lock;
    ASSERT_TRUE(lock.lock(name.c_str()));
    EXPECT_EQ(otherProcessLocks(name), 1) << "another writer is refused";
    WriteLock secondOpen;
    EXPECT_FALSE(secondOpen.lock(name.c_str())) << "so is another open in this process";
    EXPECT_EQ(otherProcessReads(name), 0) << "a reader is not stopped";
    lock.release();
    EXPECT_EQ(otherProcessLocks(name), 0);
    EXPECT_TRUE(lock.lock(folder.file("missing.dbf").c_str())) << "a file that cannot be written is left to the writes";
}

}  // namespace
