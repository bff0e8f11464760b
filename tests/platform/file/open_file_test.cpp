/*
 * Checks the Windows-style file calls against real files in a scratch folder. An open fills an
 * OFSTRUCT with the path and, on failure, a DOS error code; a later open with OF_REOPEN takes the
 * path from that record instead of the name argument. Some tests therefore carry one record from
 * call to call, and replace or delete the file in between to see where the record still leads.
 * Open handles work as POSIX descriptors, so write and fcntl can look behind the calls.
 */
#include "platform/file/open_file.h"

#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads from the current position, not from the start, so after a seek it shows what is left. It
// takes at most 63 bytes, enough for the short texts used here.
std::string readThrough(HFILE file) {
    char buffer[64] = {};
    UINT n = _lread(file, buffer, sizeof buffer - 1);
    return n == static_cast<UINT>(-1) ? "<error>" : std::string(buffer, n);
}

bool isOpenDescriptor(int fd) { return fcntl(fd, F_GETFD) != -1; }

TEST(OpenFile, ModesOpenCreateAndTest) {
    ScratchFolder folder;
    std::string path = folder.write("data.txt", "hello");
    OFSTRUCT record;

    HFILE file = OpenFile(path.c_str(), &record, OF_READ);
    ASSERT_GE(file, 0);
    EXPECT_STREQ(record.szPathName, path.c_str());
    EXPECT_EQ(readThrough(file), "hello");
    EXPECT_EQ(write(file, "x", 1), -1) << "opened for reading only";
    EXPECT_TRUE(fcntl(file, F_GETFD) & FD_CLOEXEC);
    EXPECT_EQ(_lclose(file), 0);

    file = OpenFile(path.c_str(), &record, OF_READWRITE);
    ASSERT_GE(file, 0);
    // Origin 2 counts from the end, so the result 5 is the length of hello, and the write that
    // follows appends there.
    EXPECT_EQ(_llseek(file, 0, 2), 5);
    EXPECT_EQ(write(file, " world", 6), 6);
    EXPECT_EQ(_llseek(file, 0, 0), 0);
    EXPECT_EQ(readThrough(file), "hello world");
    _lclose(file);

    file = OpenFile(path.c_str(), &record, OF_WRITE);
    ASSERT_GE(file, 0);
    char byte;
    EXPECT_EQ(_lread(file, &byte, 1), static_cast<UINT>(-1));
    _lclose(file);

    // OF_CREATE empties an existing file and opens it for reading and writing.
    file = OpenFile(path.c_str(), &record, OF_CREATE);
    ASSERT_GE(file, 0);
    EXPECT_EQ(write(file, "ab", 2), 2);
    // The two bytes written leave the position at 2; one back from there is 1, so the read gets
    // just the b.
    EXPECT_EQ(_llseek(file, -1, 1), 1);
    EXPECT_EQ(readThrough(file), "b");
    _lclose(file);
    EXPECT_EQ(folder.read("data.txt"), "ab");

    // OF_EXIST only tests for the file: its result differs from HFILE_ERROR but is no open
    // descriptor, so there is nothing to close.
    HFILE exists = OpenFile(path.c_str(), &record, OF_EXIST);
    EXPECT_NE(exists, HFILE_ERROR);
    EXPECT_FALSE(isOpenDescriptor(exists));

    ASSERT_EQ(unlink(path.c_str()), 0);
    EXPECT_EQ(OpenFile(path.c_str(), &record, OF_EXIST), HFILE_ERROR);
    EXPECT_EQ(record.nErrCode, kDosFileNotFound);
}

TEST(OpenFile, RelativeNameIsKeptAbsoluteForReopen) {
    ScratchFolder folder;
    folder.write("rel.dat", "first");
    char cwd[kPathBufferSize];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_EQ(chdir(folder.path().c_str()), 0);
    OFSTRUCT record;
    HFILE exists = OpenFile("rel.dat", &record, OF_EXIST);
    // The old folder is restored before the result is checked, so a failure there does not leave
    // later tests in the scratch folder. The reopen below then runs where the bare name rel.dat
    // would not lead to this file.
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_NE(exists, HFILE_ERROR);
    EXPECT_EQ(std::string(record.szPathName), folder.file("rel.dat"));

    HFILE file = OpenFile(nullptr, &record, OF_REOPEN | OF_READ);
    ASSERT_GE(file, 0);
    EXPECT_EQ(readThrough(file), "first");
    _lclose(file);
}

TEST(OpenFile, ReopenOpensTheFileNowAtThePath) {
    ScratchFolder folder;
    std::string path = folder.write("table.dbf", "old");
    OFSTRUCT record;
    ASSERT_NE(OpenFile(path.c_str(), &record, OF_EXIST), HFILE_ERROR);

    // The rename puts a different file at the same path; the reopen must find that one, so the
    // record has to lead by path and not hold on to the old file.
    std::string replacement = folder.write("table.new", "new content");
    ASSERT_EQ(rename(replacement.c_str(), path.c_str()), 0);
    HFILE file = OpenFile("ignored", &record, OF_REOPEN | OF_READWRITE);
    ASSERT_GE(file, 0);
    EXPECT_EQ(readThrough(file), "new content");
    _lclose(file);

    ASSERT_EQ(unlink(path.c_str()), 0);
    EXPECT_EQ(OpenFile(nullptr, &record, OF_REOPEN | OF_READ), HFILE_ERROR);
    EXPECT_EQ(record.nErrCode, kDosFileNotFound);
    EXPECT_EQ(std::string(record.szPathName), path);  // a failed reopen keeps the record
}

TEST(OpenFile, FailuresGiveDosCodes) {
    ScratchFolder folder;
    std::string file = folder.write("plain", "x");
    std::string locked = folder.write("locked", "x");
    chmod(locked.c_str(), 0);
    std::string longName(kPathBufferSize, 'n');
    std::string longRelative(kPathBufferSize - 2, 'r');  // fits, but not once made absolute

    struct Case {
        std::string name;
        UINT style;
        WORD code;
    } cases[] = {
        {folder.file("missing"), OF_READ, kDosFileNotFound},
        {folder.file("missing"), OF_EXIST, kDosFileNotFound},
        {folder.file("nofolder/x"), OF_CREATE, kDosPathNotFound},
        {file + "/below", OF_READ, kDosPathNotFound},
        {folder.path(), OF_READ, kDosAccessDenied},
        {folder.path(), OF_READWRITE, kDosAccessDenied},
        {"", OF_READ, kDosFileNotFound},
        {longName, OF_READ, kDosPathNotFound},
        {longRelative, OF_CREATE, kDosPathNotFound},
        {file, 3, kDosInvalidAccess},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 80) + " style " + std::to_string(c.style));
        OFSTRUCT record;
        EXPECT_EQ(OpenFile(c.name.c_str(), &record, c.style), HFILE_ERROR);
        EXPECT_EQ(record.nErrCode, c.code);
    }
    // Root can read a file with mode 0, so the refusal is checked only for other users.
    if (geteuid() != 0) {
        OFSTRUCT record;
        EXPECT_EQ(OpenFile(locked.c_str(), &record, OF_READ), HFILE_ERROR);
        EXPECT_EQ(record.nErrCode, kDosAccessDenied);
    }
}

TEST(OpenFile, ErrnoMapsToDosCodes) {
    struct {
        int error;
        WORD code;
    } cases[] = {{ENOENT, 2}, {ENOTDIR, 3}, {EMFILE, 4}, {EACCES, 5}, {EPERM, 5},
                 {EROFS, 5},  {EEXIST, 80}, {EBADF, 6},  {ENOMEM, 8}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(dosErrorForErrno(c.error), c.code) << c.error;
    // Code 0 stands for no error, so an errno outside the table above must still give something
    // else.
    EXPECT_NE(dosErrorForErrno(EPROTO), 0);
}

TEST(OpenFile, SeekTakesLargeOffsetsAndRefusesBadOrigins) {
    ScratchFolder folder;
    OFSTRUCT record;
    HFILE file = OpenFile(folder.file("big").c_str(), &record, OF_CREATE);
    ASSERT_GE(file, 0);
    // This is 4294967306, which a 32-bit offset would cut down to 10.
    const std::int64_t beyond4G = (std::int64_t{1} << 32) + 10;
    EXPECT_EQ(_llseek(file, beyond4G, 0), beyond4G);
    EXPECT_EQ(_llseek(file, 0, 3), -1);
    EXPECT_EQ(_llseek(file, -1, 0), -1);
    _lclose(file);
    EXPECT_EQ(_lclose(file), HFILE_ERROR);
}

}  // namespace
