// Reopening from the reopen record with a parked descriptor behaves as opening afresh.
#include "platform/file/open_file.h"

#include "tests/platform/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string readAll(HFILE file) {
    char buffer[64] = {};
    UINT n = _lread(file, buffer, sizeof buffer - 1);
    return n == static_cast<UINT>(-1) ? "<error>" : std::string(buffer, n);
}

// Reopens from the record, reads everything from the position the open gives, and closes.
std::string reopenAndRead(OFSTRUCT& record, HFILE* used = nullptr) {
    HFILE file = OpenFile(nullptr, &record, OF_REOPEN | OF_READ);
    if (file < 0) return "<code " + std::to_string(record.nErrCode) + ">";
    if (used) *used = file;
    std::string text = readAll(file);
    EXPECT_EQ(_lclose(file), 0);
    return text;
}

bool isOpenDescriptor(int fd) { return fcntl(fd, F_GETFD) != -1; }

// True when the process holds a descriptor on the deleted file.
bool holdsDeletedFile(const std::string& path) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error && target == path + " (deleted)") return true;
    }
    return false;
}

TEST(OpenFileParking, ReopeningSeesTheFileAsItIsNow) {
    TempFolder folder;
    std::string path = folder.write("data.txt", "one");
    OFSTRUCT record;
    HFILE first = OpenFile(path.c_str(), &record, OF_READ);
    ASSERT_GE(first, 0);
    _lclose(first);

    HFILE parked = -1, again = -1;
    EXPECT_EQ(reopenAndRead(record, &parked), "one");
    // The same descriptor comes back, at the start of the file, with another program's write seen.
    std::ofstream(path, std::ios::app) << " two";
    EXPECT_EQ(reopenAndRead(record, &again), "one two");
    EXPECT_EQ(again, parked);

    // A file replaced under the name is opened anew.
    std::string other = folder.write("other.txt", "three");
    std::filesystem::rename(other, path);
    EXPECT_EQ(reopenAndRead(record), "three");

    // A file deleted by another program is gone, and nothing keeps it.
    std::filesystem::remove(path);
    EXPECT_EQ(reopenAndRead(record), "<code 2>");
    EXPECT_FALSE(holdsDeletedFile(path));
}

TEST(OpenFileParking, AccessAndDeletion) {
    TempFolder folder;
    std::string path = folder.write("data.txt", "abc");
    OFSTRUCT record;
    _lclose(OpenFile(path.c_str(), &record, OF_READ));
    EXPECT_EQ(reopenAndRead(record), "abc");

    // A descriptor parked for reading is not handed out for writing.
    HFILE writer = OpenFile(nullptr, &record, OF_REOPEN | OF_READWRITE);
    ASSERT_GE(writer, 0);
    EXPECT_EQ(_llseek(writer, 0, 2), 3);
    EXPECT_EQ(_lwrite(writer, "d", 1), 1u);
    EXPECT_EQ(_lclose(writer), 0);
    EXPECT_EQ(reopenAndRead(record), "abcd");

    // Deleting through OpenFile lets go of the parked descriptors first.
    EXPECT_EQ(OpenFile(nullptr, &record, OF_REOPEN | OF_DELETE), 1);
    EXPECT_FALSE(holdsDeletedFile(path));
}

TEST(OpenFileParking, AHandleClosedTwiceLeavesItsParkedDescriptorAlone) {
    TempFolder folder;
    std::string path = folder.write("data.txt", "abc");
    OFSTRUCT record;
    _lclose(OpenFile(path.c_str(), &record, OF_READ));
    HFILE file = OpenFile(nullptr, &record, OF_REOPEN | OF_READ);
    ASSERT_GE(file, 0);
    EXPECT_EQ(_lclose(file), 0);
    EXPECT_EQ(_lclose(file), HFILE_ERROR);
    EXPECT_TRUE(isOpenDescriptor(file)) << "still parked";
    EXPECT_EQ(reopenAndRead(record), "abc");
}

TEST(OpenFileParking, ManyFilesKeepFewDescriptors) {
    TempFolder folder;
    constexpr int kFiles = 40;
    std::vector<OFSTRUCT> records(kFiles);
    for (int i = 0; i < kFiles; ++i) {
        std::string path = folder.write("f" + std::to_string(i), std::to_string(i));
        _lclose(OpenFile(path.c_str(), &records[i], OF_READ));
        EXPECT_EQ(reopenAndRead(records[i]), std::to_string(i));
    }
    int open = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++open;
    EXPECT_LT(open, kFiles / 2);
}

}  // namespace
