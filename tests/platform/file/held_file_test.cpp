// A file held for a run: reads see its own waiting writes, a hole past the end reads as zeros, a
// write-back writes what a count counts before the count, and what a file refers to in the files
// held after it before that, one that fails sets the file back whole and breaks the hold, and a
// held file closed before its release keeps its number from other files.
#include "platform/file/held_file.h"
#include "platform/file/write_fault.h"

#include "tests/support/child_process.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace {

HFILE hold(const std::string& path) {
    OFSTRUCT record;
    if (OpenFile(path.c_str(), &record, OF_EXIST) == HFILE_ERROR)
        return HFILE_ERROR;
    return holdFile(&record, OF_READWRITE);
}

std::string readAll(HFILE file) {
    std::string bytes(static_cast<std::size_t>(fileSizeOf(file)), '?');
    return readFileAt(file, bytes.data(), bytes.size(), 0) == static_cast<std::int64_t>(bytes.size()) ? bytes
                                                                                                      : "<failed>";
}

TEST(HeldFile, ReadsSeeTheWaitingWritesAndTheDiskGetsThemAtTheRelease) {
    ScratchFolder folder;
    const std::string path = folder.write("t", "HEAD0123\x1a");
    const HFILE file = hold(path);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_TRUE(writeFileAt(file, "ab\x1a", 3, 8));  // over the end mark, and past the end
    EXPECT_TRUE(writeFileAt(file, "9", 1, 4));       // the count
    EXPECT_TRUE(writeFileAt(file, "Z", 1, 14));      // past a hole, which reads as zeros
    EXPECT_EQ(readAll(file), std::string("HEAD9123ab\x1a\0\0\0Z", 15));
    EXPECT_EQ(folder.read("t"), "HEAD0123\x1a") << "nothing written yet";
    EXPECT_TRUE(releaseHeldFile(file));
    EXPECT_EQ(folder.read("t"), std::string("HEAD9123ab\x1a\0\0\0Z", 15));
}

TEST(HeldFile, AWriteLargerThanTheBufferReachesTheDiskAtOnce) {
    ScratchFolder folder;
    const std::string path = folder.write("t", "HEAD");
    const HFILE file = hold(path);
    ASSERT_NE(file, HFILE_ERROR);
    const std::string large(kWriteBackLimit + 1, 'm');
    EXPECT_TRUE(writeFileAt(file, large.data(), large.size(), 4));
    EXPECT_EQ(folder.read("t"), "HEAD" + large) << "not kept whole in memory";
    EXPECT_TRUE(releaseHeldFile(file));
    EXPECT_EQ(folder.read("t"), "HEAD" + large);
}

TEST(HeldFile, WritesInAnyOrderReadBackAsWrittenAndReachTheDiskSo) {
    // Before, after, over and between waiting writes, joining two of them, and more apart than the
    // buffer keeps apart.
    struct Write {
        std::uint64_t offset;
        std::string bytes;
    } writes[] = {{20, "tt"}, {10, "mmm"}, {8, "ll"}, {11, "X"}, {12, "nnnnnnnnn"}, {2, "h"}, {30, "q"}};
    ScratchFolder folder;
    std::string expected = "0123456789";
    const HFILE file = hold(folder.write("t", expected));
    ASSERT_NE(file, HFILE_ERROR);
    const auto put = [&](std::uint64_t offset, const std::string& bytes) {
        EXPECT_TRUE(writeFileAt(file, bytes.data(), bytes.size(), offset));
        expected.resize(std::max<std::size_t>(expected.size(), offset + bytes.size()), '\0');
        expected.replace(offset, bytes.size(), bytes);
        EXPECT_EQ(readAll(file), expected) << "after " << bytes << " at " << offset;
    };
    for (const Write& write : writes)
        put(write.offset, write.bytes);
    for (std::uint64_t apart = 40; apart < 40 + 2 * 20; apart += 2)
        put(apart, "s");
    EXPECT_TRUE(releaseHeldFile(file));
    EXPECT_EQ(folder.read("t"), expected);
}

TEST(HeldFile, AWriteBackWritesTheBytesPastTheEndBeforeThoseWithinItAndTheHeaderLast) {
    // The count written before or after the record over the end mark: the count goes last.
    for (const bool countFirst : {false, true}) {
        ScratchFolder folder;
        const std::string path = folder.write("t", "HEAD0123\x1a");
        const int code = exitOfChild([&] {
            const HFILE file = hold(path);
            if (countFirst)
                writeFileAt(file, "9", 1, 4);
            writeFileAt(file, "ab\x1a", 3, 8);
            if (!countFirst)
                writeFileAt(file, "9", 1, 4);
            armWriteFault(3, WriteFaultAction::Stop);
            releaseHeldFile(file);
            return 0;
        });
        EXPECT_EQ(code, kWriteFaultExitCode);
        EXPECT_EQ(folder.read("t"), "HEAD0123ab\x1a")
            << "the new bytes, and no count of them yet; count first " << countFirst;
    }
}

TEST(HeldFile, AWriteBackWritesTheFilesFromTheLastHeldToTheFirst) {
    // A table holds its data file, then the memo file its records refer to: the memo file's next
    // free block goes before the data file's count.
    ScratchFolder folder;
    const std::string data = folder.write("data", "HEAD0");
    const std::string memo = folder.write("memo", "NEXT1");
    const int code = exitOfChild([&] {
        const HFILE dataFile = hold(data);
        const HFILE memoFile = hold(memo);
        writeFileAt(memoFile, "2", 1, 4);
        writeFileAt(dataFile, "1", 1, 4);
        armWriteFault(2, WriteFaultAction::Stop);
        releaseHeldFile(dataFile);
        return 0;
    });
    EXPECT_EQ(code, kWriteFaultExitCode);
    EXPECT_EQ(folder.read("memo"), "NEXT2");
    EXPECT_EQ(folder.read("data"), "HEAD0");
}

TEST(HeldFile, AFailedWriteBackSetsTheFileBackAndBreaksTheHold) {
    ScratchFolder folder;
    const std::string path = folder.write("t", "HEAD0123\x1a");
    const HFILE file = hold(path);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_TRUE(writeFileAt(file, std::string(300, 'r').data(), 300, 8));
    EXPECT_TRUE(writeFileAt(file, "9", 1, 4));
    armWriteFault(1, WriteFaultAction::Fail, ENOSPC);
    errno = 0;
    const std::string full(kWriteBackLimit, 'f');
    EXPECT_FALSE(writeFileAt(file, full.data(), full.size(), 308)) << "a full buffer is written back first";
    EXPECT_EQ(errno, ENOSPC);
    disarmWriteFault();
    EXPECT_EQ(folder.read("t"), "HEAD0123\x1a");
    EXPECT_EQ(heldFileFailure(file), ENOSPC);
    EXPECT_FALSE(writeFileAt(file, "x", 1, 0)) << "a broken hold writes nothing more";
    EXPECT_FALSE(releaseHeldFile(file));
    EXPECT_EQ(folder.read("t"), "HEAD0123\x1a");
}

TEST(HeldFile, AWriteBackFailingWithinTheFilePutsBackWhatItOverwrote) {
    ScratchFolder folder;
    const std::string path = folder.write("t", "HEAD0123\x1a");
    const HFILE file = hold(path);
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_TRUE(writeFileAt(file, "ab\x1a", 3, 8));
    EXPECT_TRUE(writeFileAt(file, "9", 1, 4));  // the count
    EXPECT_TRUE(writeFileAt(file, "X", 1, 1));  // the date, apart from it
    armWriteFault(4, WriteFaultAction::Fail,
                  ENOSPC);  // the new bytes, the end mark and the count go out, the date fails
    EXPECT_FALSE(releaseHeldFile(file));
    disarmWriteFault();
    EXPECT_EQ(folder.read("t"), "HEAD0123\x1a") << "the end mark is back, the count unchanged";
}

TEST(HeldFile, ClosedBeforeItsReleaseItIsWrittenOutAndItsNumberStandsForNoOtherFile) {
    ScratchFolder folder;
    const HFILE file = hold(folder.write("t", "HEAD"));
    ASSERT_NE(file, HFILE_ERROR);
    EXPECT_TRUE(writeFileAt(file, "1", 1, 4));
    EXPECT_EQ(_lclose(file), 0);
    EXPECT_EQ(folder.read("t"), "HEAD1");
    OFSTRUCT record;
    const HFILE other = OpenFile(folder.write("other", "other").c_str(), &record, OF_READWRITE);
    EXPECT_NE(other, file);
    errno = 0;
    EXPECT_FALSE(writeFileAt(file, "x", 1, 0));
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(folder.read("other"), "other");
    EXPECT_TRUE(releaseHeldFile(file));
    _lclose(other);
}

}  // namespace

TEST(HeldFileVersion, ChangesWithWhatReadsThroughTheFile) {
    ScratchFolder folder;
    const std::string path = folder.write("t", std::string(2 * kReadBlockSize, 'a'));
    const HFILE file = hold(path);
    ASSERT_NE(file, HFILE_ERROR);
    char byte = 0;
    ASSERT_EQ(readFileAt(file, &byte, 1, 0), 1);
    const std::uint64_t held = heldFileVersion(file);
    EXPECT_NE(held, 0u);
    ASSERT_EQ(readFileAt(file, &byte, 1, 1), 1);
    EXPECT_EQ(heldFileVersion(file), held) << "a read changes nothing";

    EXPECT_TRUE(writeFileAt(file, "b", 1, 0));
    const std::uint64_t written = heldFileVersion(file);
    EXPECT_NE(written, held);

    // Another program's change is seen at the next block read from disk.
    folder.write("t", std::string(2 * kReadBlockSize, 'c') + "more");
    ASSERT_EQ(readFileAt(file, &byte, 1, kReadBlockSize), 1);
    EXPECT_NE(heldFileVersion(file), written);

    const HFILE other = hold(folder.write("u", "other"));
    ASSERT_NE(other, HFILE_ERROR);
    EXPECT_NE(heldFileVersion(other), heldFileVersion(file)) << "no two held files share a version";
    EXPECT_TRUE(releaseHeldFile(other));
    EXPECT_EQ(heldFileVersion(other), 0u) << "a file no longer held has none";
    // The write waiting is not put over what the other program wrote.
    EXPECT_FALSE(releaseHeldFile(file));
    EXPECT_EQ(folder.read("t"), std::string(2 * kReadBlockSize, 'c') + "more");
}
