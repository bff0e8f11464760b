// The program's handles read ahead and join their writes: reads through them see the joined writes
// at once, the disk sees them when they are written out, in the order they were made, and a change
// another program makes is seen at the next reopen.
#include "platform/file/file_contents.h"
#include "platform/file/open_file.h"

#include "tests/platform/child_process.h"
#include "tests/platform/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// Reads up to 256 bytes from offset 0. Failures come back as text, the open's with its DOS code,
// so a failed comparison prints the reason.
std::string readThrough(OFSTRUCT& record) {
    HFILE file = OpenFile(nullptr, &record, OF_REOPEN | OF_READ);
    if (file < 0) return "<code " + std::to_string(record.nErrCode) + ">";
    char buffer[256];
    const std::int64_t got = readFileAt(file, buffer, sizeof buffer, 0);
    _lclose(file);
    return got < 0 ? "<error>" : std::string(buffer, static_cast<std::size_t>(got));
}

// A handle got by reopening may leave its writes waiting when it is closed, while closing one from
// a plain open writes them out. The tests below depend on this difference, and the record must
// first be filled by a plain open.
HFILE reopenForWriting(OFSTRUCT& record) { return OpenFile(nullptr, &record, OF_REOPEN | OF_READWRITE); }

TEST(JoinedWrites, SeenByTheProgramAtOnceAndByTheDiskWhenWrittenOut) {
    TempFolder folder;
    const std::string path = folder.write("t.dbf", "0123456789");
    OFSTRUCT record;
    _lclose(OpenFile(path.c_str(), &record, OF_READ));
    EXPECT_EQ(readThrough(record), "0123456789");

    HFILE writer = reopenForWriting(record);
    ASSERT_GE(writer, 0);
    EXPECT_TRUE(writeFileAt(writer, "AB", 2, 12));  // past the end: the gap reads as zeros
    EXPECT_TRUE(writeFileAt(writer, "x", 1, 0));
    // The file has 10 bytes on disk, but the two written at 12 end at 14, and the size counts
    // waiting writes too.
    EXPECT_EQ(fileSizeOf(writer), 14);
    EXPECT_EQ(_lclose(writer), 0);
    EXPECT_EQ(folder.read("t.dbf"), "0123456789") << "still waiting";
    EXPECT_EQ(readThrough(record), std::string("x123456789\0\0AB", 14)) << "a read handle sees them";

    EXPECT_TRUE(flushFileWrites());
    EXPECT_EQ(folder.read("t.dbf"), std::string("x123456789\0\0AB", 14));
    EXPECT_EQ(readThrough(record), std::string("x123456789\0\0AB", 14));
}

TEST(JoinedWrites, WrittenOutWhenAFileIsOpenedAnewAHandleClosedForGoodOrTheyAreOld) {
    TempFolder folder;
    const std::string path = folder.write("t.dbf", "....");
    const std::string other = folder.write("other.txt", "");
    OFSTRUCT record, otherRecord;
    _lclose(OpenFile(path.c_str(), &record, OF_READWRITE));

    HFILE writer = reopenForWriting(record);
    writeFileAt(writer, "a", 1, 0);
    _lclose(writer);
    // The file opened here is a different one, yet the waiting write to t.dbf goes out.
    _lclose(OpenFile(other.c_str(), &otherRecord, OF_READ));
    EXPECT_EQ(folder.read("t.dbf"), "a...") << "opened anew";

    HFILE plain = OpenFile(path.c_str(), &record, OF_READWRITE);
    writeFileAt(plain, "b", 1, 1);
    EXPECT_EQ(_lclose(plain), 0);
    EXPECT_EQ(folder.read("t.dbf"), "ab..") << "closed for good";

    writer = reopenForWriting(record);
    writeFileAt(writer, "c", 1, 2);
    _lclose(writer);
    // Waits twice the age limit. The disk is looked at after the reopen and close, which give the
    // file layer a call in which to write the old bytes out.
    std::this_thread::sleep_for(kJoinedWriteAge * 2);
    _lclose(reopenForWriting(record));
    EXPECT_EQ(folder.read("t.dbf"), "abc.") << "old";
}

// An append as a driver makes it: the record, then the count in the header that takes it in.
bool appendFailsAndLeavesTheCount(const std::string& path) {
    OFSTRUCT record;
    _lclose(OpenFile(path.c_str(), &record, OF_READWRITE));
    HFILE writer = reopenForWriting(record);
    // 32 bytes at offset 8 end at 40, past the limit of 20 set by the test below, while the count
    // at offset 0 lies within it. The count alone could be written, so it stays off the disk only
    // because it was made after the records that fail.
    const std::string records(32, 'r');
    bool joined = writeFileAt(writer, records.data(), records.size(), 8) && writeFileAt(writer, "1", 1, 0);
    _lclose(writer);
    bool reported = !flushFileWrites() && errno == EFBIG;
    return joined && reported;
}

// The records fail while another open writes them out, so the error is kept for the next write to
// the file, which is refused with it. The same write made again is accepted and the flush
// succeeds, so the failed records are not tried a second time: ending at 40, they would fail
// again.
bool aFailureIsReportedByTheNextCall(const std::string& path) {
    OFSTRUCT record, otherRecord;
    _lclose(OpenFile(path.c_str(), &record, OF_READWRITE));
    HFILE writer = reopenForWriting(record);
    const std::string records(32, 'r');
    writeFileAt(writer, records.data(), records.size(), 8);
    _lclose(writer);
    _lclose(OpenFile(path.c_str(), &otherRecord, OF_READ));  // writes them out, and fails
    writer = reopenForWriting(record);
    bool reported = !writeFileAt(writer, "1", 1, 0) && errno == EFBIG;
    bool once = writeFileAt(writer, "1", 1, 0) && flushFileWrites();
    _lclose(writer);
    return reported && once;
}

TEST(JoinedWrites, AFailedWriteIsReportedAndWhatCameAfterItIsNotWritten) {
    TempFolder folder;
    const std::string path = folder.write("t.dbf", "0HEADER.");
    // Files may grow to 20 bytes: the records fail, so the count after them must not be written.
    EXPECT_EQ(exitOfChildUnderSizeLimit(20, [&] { return appendFailsAndLeavesTheCount(path) ? 0 : 1; }), 0);
    // Just the header is compared, since part of the records may have reached the disk between
    // byte 8 and the limit.
    EXPECT_EQ(folder.read("t.dbf").substr(0, 8), "0HEADER.") << "the count was not written";

    folder.write("t.dbf", "0HEADER.");
    EXPECT_EQ(exitOfChildUnderSizeLimit(20, [&] { return aFailureIsReportedByTheNextCall(path) ? 0 : 1; }), 0);
    EXPECT_EQ(folder.read("t.dbf").substr(0, 8), "1HEADER.");
}

TEST(JoinedWrites, ChangesByAnotherProgramAreSeenAtTheNextReopen) {
    TempFolder folder;
    const std::string path = folder.write("t.dbf", "aaaa");
    OFSTRUCT record;
    _lclose(OpenFile(path.c_str(), &record, OF_READ));
    EXPECT_EQ(readThrough(record), "aaaa");
    {
        // Opening for both reading and writing keeps the old bytes, so bb over aaaa gives bbaa and
        // the size stays 4. The block closes the stream, which hands its bytes to the file before
        // the next read.
        std::fstream change(path, std::ios::in | std::ios::out | std::ios::binary);
        change << "bb";
    }
    EXPECT_EQ(readThrough(record), "bbaa") << "the bytes read ahead were dropped";
    EXPECT_EQ(readThrough(record), "bbaa");

    // The temporary stream is closed when the return statement ends, so the byte is in the file
    // before the child exits.
    exitOfChild([&] { return (std::fstream(path, std::ios::in | std::ios::out) << "c") ? 0 : 1; });
    EXPECT_EQ(readThrough(record), "cbaa") << "written in place by another process";
    exitOfChild([&] { return (std::ofstream(path, std::ios::app) << "dd") ? 0 : 1; });
    EXPECT_EQ(readThrough(record), "cbaadd") << "appended to by another process";
    exitOfChild([&] {
        std::ofstream(path + ".new") << "new";
        return std::rename((path + ".new").c_str(), path.c_str());
    });
    EXPECT_EQ(readThrough(record), "new") << "replaced by another process";
}

}  // namespace
