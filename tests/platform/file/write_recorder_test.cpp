// The recorder of the file layer's calls and the states a power cut can leave built from it: what a
// sync made durable is in every later state, what follows it in any order, and a rename counts only
// once its folder is synced.
#include "platform/file/descriptor_io.h"
#include "platform/file/write_recorder.h"

#include "tests/support/crash_states.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <set>

namespace {

std::set<std::string> contentsOf(const std::vector<FolderFiles>& states, const std::string& name) {
    std::set<std::string> seen;
    for (const FolderFiles& state : states) {
        const auto found = state.find(name);
        seen.insert(found == state.end() ? "<none>" : found->second);
    }
    return seen;
}

// Keeps a copy of each state in the order the builder visits them, which the rename test needs
// when it takes states.back() as the one with every operation done.
std::vector<FolderFiles> statesOf(const CrashStates& builder, const std::vector<FileOperation>& operations) {
    std::vector<FolderFiles> states;
    builder.visitStates(operations, 1, 16, [&](const FolderFiles& state) { states.push_back(state); });
    return states;
}

TEST(WriteRecorder, KeepsEveryChangeInOrderWithItsBytes) {
    ScratchFolder folder;
    const std::string path = folder.file("f");
    startRecordingFileOperations();
    const int file = openDescriptor(path.c_str(), O_RDWR | O_CREAT);
    ASSERT_GE(file, 0);
    EXPECT_TRUE(writeAllAt(file, "abc", 3, 0));
    EXPECT_TRUE(truncateDescriptor(file, 2));
    EXPECT_TRUE(syncDescriptor(file));
    // Closing leaves no operation behind: the five counted below are the creation, the write, the
    // truncation, the sync and the rename.
    close(file);
    EXPECT_TRUE(renamePath(path.c_str(), folder.file("g").c_str()));
    const std::vector<FileOperation> operations = stopRecordingFileOperations();
    using Kind = FileOperation::Kind;
    ASSERT_EQ(operations.size(), 5u);
    EXPECT_EQ(operations[0].kind, Kind::made);
    EXPECT_EQ(operations[0].path, path);
    EXPECT_EQ(operations[1].kind, Kind::write);
    EXPECT_EQ(operations[1].bytes, "abc");
    // The write carries no check of its path here; the matching file value is what ties it to the
    // creation before it.
    EXPECT_EQ(operations[1].file, operations[0].file);
    EXPECT_EQ(operations[2].kind, Kind::truncate);
    EXPECT_EQ(operations[2].offset, 2u);
    EXPECT_EQ(operations[3].kind, Kind::sync);
    EXPECT_EQ(operations[4].kind, Kind::renamed);
    EXPECT_EQ(operations[4].target, folder.file("g"));
    EXPECT_FALSE(recordingFileOperations());
}

TEST(CrashStates, ASyncOrdersWhatCameBeforeItAndNothingAfter) {
    ScratchFolder folder;
    const std::string path = folder.write("t", "0000");
    // Made before the first write, while t still holds 0000. That text is among the expected
    // states although the file on disk reads 1230 by the time they are built.
    const CrashStates builder(folder.path());
    startRecordingFileOperations();
    const int file = openDescriptor(path.c_str(), O_RDWR);
    writeAllAt(file, "1", 1, 0);
    syncDescriptor(file);
    // The two writes after the sync touch different bytes, so each state shows which of them
    // arrived: neither gives 1000, the first alone 1200, the second alone 1030, both 1230. A state
    // such as 0200 would mean that a later write had overtaken the sync.
    writeAllAt(file, "2", 1, 1);
    writeAllAt(file, "3", 1, 2);
    close(file);
    const std::vector<FolderFiles> states = statesOf(builder, stopRecordingFileOperations());
    // Before the sync nothing or the first write; after it the first write always, and the other two
    // in any order.
    EXPECT_EQ(contentsOf(states, "t"), (std::set<std::string>{"0000", "1000", "1200", "1030", "1230"}));
}

TEST(CrashStates, ARenameCountsOnceItsFolderIsSynced) {
    ScratchFolder folder;
    const std::string old = folder.write("out", "old");
    const CrashStates builder(folder.path());
    startRecordingFileOperations();
    const int made = openUnnamedDescriptor(folder.path().c_str(), 0600);
    ASSERT_GE(made, 0);
    writeAllAt(made, "new", 3, 0);
    // The bytes are synced before the file gets a name. With the two steps swapped, a state could
    // show .out.new, or out after the rename, empty.
    syncDescriptor(made);
    const std::string beside = folder.file(".out.new");
    ASSERT_TRUE(nameDescriptor(made, beside.c_str()));
    ASSERT_TRUE(renamePath(beside.c_str(), old.c_str()));
    // Until this sync the rename may be lost, so out can still read "old"; after it the new name
    // is durable.
    syncFolder(folder.path().c_str());
    close(made);
    const std::vector<FolderFiles> states = statesOf(builder, stopRecordingFileOperations());
    // No state has out missing or empty: a reader after a power cut finds either the old file or
    // the whole new one.
    EXPECT_EQ(contentsOf(states, "out"), (std::set<std::string>{"old", "new"}));
    EXPECT_EQ(contentsOf(states, ".out.new"), (std::set<std::string>{"<none>", "new"}));
    EXPECT_EQ(states.back().at("out"), "new") << "the last state holds every operation";
}

}  // namespace
