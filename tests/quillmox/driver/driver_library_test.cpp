// Loading, version check and binding of driver libraries, over the fake drivers.
#include "quillmox/driver/driver_host.h"
#include "quillmox/driver/driver_index.h"
#include "quillmox/driver/driver_library.h"

#include "platform/library/library.h"
#include "platform/resources/resources.h"
#include "platform/ui/script/script_session.h"
#include "resources/shared/shared_resources.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace {

// Gives each test the shared string table and a known environment, and closes whatever script
// session the test opened. Tests that expect a message box start a session with enough "answer OK"
// lines and then read what was shown from its transcript.
class DriverLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        resources_.stringTables = {sharedStringTable()};
        registerResources(resources_);
        // A value set in the shell that starts the tests must not influence them.
        unsetenv("FERNWICK_LIBPATH");
    }
    // Runs after a failed ASSERT too, so no session leaks into the next test. It also follows
    // tests that started no session or have already ended theirs.
    void TearDown() override { endScriptSession(); }

    static std::string repeat(const std::string& line, int count) {
        std::string script;
        for (int i = 0; i < count; ++i)
            script += line + "\n";
        return script;
    }

    ResourceSet resources_;
};

// RTLD_NOLOAD hands back a handle only if the library is already in the process, and never loads
// it. A handle obtained this way still counts as a reference, so it must be closed again;
// otherwise the check itself would keep the library loaded and the later test for its release
// would fail.
bool stillLoaded(const char* path) {
    void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

TEST_F(DriverLibraryTest, VersionIsCheckedAndARefusedLibraryIsStillFreed) {
    struct Case {
        const char* path;
        std::int16_t error;
    };
    const Case cases[] = {
        {FAKE_UNVERSIONED, kDriverWrongVersion},  {FAKE_V15, kDriverWrongVersion},
        {FAKE_V26, kDriverWrongVersion},          {FAKE_UNATTACHED, kDriverWrongVersion},  // 1.6 without AttachHost
        {FAKE_HOST_REFUSED, kDriverWrongVersion}, {FAKE_MISSING, 0}};  // 1.6.3.9: build and revision do not matter
    for (const Case& c : cases) {
        // One answer is enough: FAKE_MISSING shows a single message on loading, about ReadRecord.
        startScriptSession(repeat("answer OK", 1));
        {
            // The inner block ends the library's life before the check that its module is gone.
            DriverLibrary library(c.path, kRequiredDriverMinor, kRequiredDriverMajor);
            EXPECT_EQ(library.lastError(), c.error) << c.path;
            // A refused library keeps a valid handle until its destructor runs, so the handle
            // alone does not tell whether the driver can be used; lastError does.
            EXPECT_GE(library.instance(), kFirstLibraryHandle) << c.path;
            EXPECT_TRUE(stillLoaded(c.path));
        }
        EXPECT_FALSE(stillLoaded(c.path)) << c.path;
        endScriptSession();
    }
}

TEST_F(DriverLibraryTest, MissingFunctionGivesOneMessageAndItsCallsNeverReachTheDriver) {
    startScriptSession("answer OK\n");
    DriverLibrary library(FAKE_MISSING, kRequiredDriverMinor, kRequiredDriverMajor);
    // Taking the transcript also empties it, which is why the second take below can expect
    // nothing.
    EXPECT_EQ(takeTranscript(),
              std::string("message 0x2030 \"") + FAKE_MISSING + "\" \"Can't Find Function ReadRecord in DLL\" -> OK\n");
    // A missing function is no load failure. The error appears only when the function is called.
    EXPECT_EQ(library.lastError(), 0);

    std::uint32_t number = 1, length = 0, header = 0, count = 0;
    std::int16_t deleted = 0;
    char record[4] = {};
    EXPECT_FALSE(library.ReadRecord(3, &number, record, &length, &header, &count, &deleted));
    EXPECT_EQ(library.lastError(), kDriverFunctionMissing);
    EXPECT_TRUE(library.WriteRecord(3, &number, record, &length, &header, &count, &deleted));
    EXPECT_EQ(library.lastError(), kDriverFunctionMissing) << "a success does not clear the last error";
    // Only ReadRecord was reported missing, so this function is bound and the 7 is the driver's
    // own answer.
    EXPECT_EQ(library.ByteOffsetToRecordNumber(nullptr, nullptr, nullptr), 7);
    // Another library of the module loaded meanwhile lacks it as well, told already.
    DriverLibrary again(FAKE_MISSING, kRequiredDriverMinor, kRequiredDriverMajor);
    EXPECT_EQ(takeTranscript(), "");
    EXPECT_FALSE(again.ReadRecord(3, &number, record, &length, &header, &count, &deleted));
}

TEST_F(DriverLibraryTest, StatusCallKeepsTheEarlierErrorAfterASuccess) {
    startScriptSession("answer OK\n");
    DriverLibrary library(FAKE_MISSING, kRequiredDriverMinor, kRequiredDriverMajor);
    std::uint32_t count = 0;
    // With 99 as its first argument the fake's call fails, and the library takes over the error
    // 2122. The successful call after it must leave that code alone until resetLastError clears
    // it.
    EXPECT_FALSE(library.GetNumberofRecords(99, &count));
    EXPECT_EQ(library.lastError(), 2122);
    FileCaps caps{};
    EXPECT_TRUE(library.GetFileCaps(&caps));
    EXPECT_EQ(caps.memoReferenceWidth, 10);
    EXPECT_EQ(library.lastError(), 2122);
    library.resetLastError();
    EXPECT_EQ(library.lastError(), 0);
}

TEST_F(DriverLibraryTest, UnboundSlotsOfARefusedLibraryFailSafely) {
    DriverLibrary library(FAKE_V15, kRequiredDriverMinor, kRequiredDriverMajor);
    FileCaps caps{};
    EXPECT_FALSE(library.GetFileCaps(&caps));
    EXPECT_EQ(library.lastError(), kDriverFunctionMissing);
    char text[] = "abc";
    EXPECT_EQ(library.ProcessFieldRead(text, 3, kFieldCharacter), text);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(library.GetIndexFileName(text, "x.dbf", nullptr), 0);
    EXPECT_TRUE(library.GetMemoFileName(text));
}

TEST_F(DriverLibraryTest, LoadFailuresAreNonzeroCodes) {
    DriverLibrary missing("VMQ.DLL", kRequiredDriverMinor, kRequiredDriverMajor);
    EXPECT_EQ(missing.lastError(), kLoadFileNotFound);
    // Ten characters over the path buffer's size, so the name cannot fit. That is reported with a
    // different code from a file that is not found.
    const std::string tooLong(kPathBufferSize + 10, 'a');
    DriverLibrary longName(tooLong.c_str(), kRequiredDriverMinor, kRequiredDriverMajor);
    EXPECT_EQ(longName.lastError(), kLoadPathNotFound);
    EXPECT_EQ(std::string(longName.fileName()), tooLong) << "the name is kept whole";
}

TEST_F(DriverLibraryTest, IndexWithoutKeyFunctionsHasHandleZeroAndSafeCalls) {
    // CreateIndex and the 13 key functions are missing: one message each.
    startScriptSession(repeat("answer OK", 15));
    // Loading uses up the first of the 15 answers, for ReadRecord. The other 14 go to CreateIndex
    // and the key functions, which are looked up only when an index is made.
    DriverLibrary library(FAKE_MISSING, kRequiredDriverMinor, kRequiredDriverMajor);
    {
        // The index refers to the library and reports its errors there, so it must go first; the
        // block sees to that. Its destructor also runs with handle 0 here.
        DriverIndex index(library, "x.1", 10, kKeyText, kIndexFourth, kIndexCreate);
        EXPECT_EQ(index.handle(), 0);
        EXPECT_EQ(library.lastError(), kDriverFunctionMissing);
        std::uint32_t number = 5;
        char key[11] = {};
        EXPECT_EQ(index.FirstKey(key, &number), 0);
        // The 5 set before the call is still there: a call without a driver function leaves its
        // output arguments untouched.
        EXPECT_EQ(number, 5u);
        EXPECT_EQ(index.ClearKeyFile(), 0);
        EXPECT_EQ(index.GetKeyError(), 0);
    }
    const std::string transcript = takeTranscript();
    // Finding both names shows that the missing CreateIndex does not stop the search for the key
    // functions.
    EXPECT_NE(transcript.find("Can't Find Function CreateIndex in DLL"), std::string::npos);
    EXPECT_NE(transcript.find("Can't Find Function SetKeyDupes in DLL"), std::string::npos);
}

// Calls an export of the fake directly, past the functions the library has bound. The cast checks
// nothing, so Result must be the type the export really returns and the export must take no
// arguments. If it is absent, the test fails with an empty Result instead of calling through null.
template <typename Result>
Result askFake(const DriverLibrary& library, const char* name) {
    auto ask = reinterpret_cast<Result (*)()>(GetProcAddress(library.instance(), name));
    EXPECT_NE(ask, nullptr) << name;
    return ask ? ask() : Result{};
}

TEST_F(DriverLibraryTest, HostTableAndOneContextPerModuleAreHandedOverBeforeAnyOtherCall) {
    DriverLibrary library(FAKE_HOSTED, kRequiredDriverMinor, kRequiredDriverMajor);
    ASSERT_EQ(library.lastError(), 0);
    EXPECT_EQ(askFake<const DriverHost*>(library, "FakeAttachedHost"), driverHost());
    DriverContext* const context = askFake<DriverContext*>(library, "FakeAttachedContext");
    EXPECT_NE(context, nullptr);
    FileCaps caps{};
    EXPECT_TRUE(library.GetFileCaps(&caps));
    EXPECT_EQ(caps.reserved0[0], 1);
    // A second library of the same module shares the module's context, attached once.
    DriverLibrary second(FAKE_HOSTED, kRequiredDriverMinor, kRequiredDriverMajor);
    EXPECT_EQ(second.lastError(), 0);
    // Both libraries are alive here, yet the module counts one attachment. Attaching again would
    // show as 2.
    EXPECT_EQ(askFake<int>(second, "FakeAttachments"), 1);
    EXPECT_EQ(askFake<DriverContext*>(second, "FakeAttachedContext"), context);
}

TEST_F(DriverLibraryTest, ADriverThatRefusesTheHostTableOrHasNoAttachIsNotBound) {
    for (const char* path : {FAKE_HOST_REFUSED, FAKE_UNATTACHED}) {
        DriverLibrary library(path, kRequiredDriverMinor, kRequiredDriverMajor);
        // Both cases end in the same code as a wrong version number, so callers cannot tell them
        // apart by lastError.
        EXPECT_EQ(library.lastError(), kDriverWrongVersion) << path;
        FileCaps caps{};
        EXPECT_FALSE(library.GetFileCaps(&caps)) << "nothing was bound";
    }
}

TEST_F(DriverLibraryTest, StringTableNamesTheContractsExports) {
    // Functions are looked up by names from the string table, while drivers export the names of
    // the contract. A pair that differs would make an existing function look missing.
    const std::pair<UINT, const char*> names[] = {
        {kNameGetFileCaps, kGetFileCapsName},
        {kNameGetNumberofRecords, kGetNumberofRecordsName},
        {kNameReadHeader, kReadHeaderName},
        {kNameWriteHeader, kWriteHeaderName},
        {kNameReadRecord, kReadRecordName},
        {kNameWriteRecord, kWriteRecordName},
        {kNameDeleteRecord, kDeleteRecordName},
        {kNameUndeleteRecord, kUndeleteRecordName},
        {kNameByteOffsetToRecordNumber, kByteOffsetToRecordNumberName},
        {kNameRecordNumberToByteOffset, kRecordNumberToByteOffsetName},
        {kNameProcessFieldRead, kProcessFieldReadName},
        {kNameProcessFieldWrite, kProcessFieldWriteName},
        {kNameRemoveMemo, kRemoveMemoName},
        {kNameReadMemo, kReadMemoName},
        {kNameWriteMemo, kWriteMemoName},
        {kNameMemoFileReadHeader, kMemoFileReadHeaderName},
        {kNameMemoFileWriteHeader, kMemoFileWriteHeaderName},
        {kNameGetMemoFileName, kGetMemoFileNameName},
        {kNameGetIndexFileName, kGetIndexFileNameName},
        {kNameCreateIndex, kCreateIndexName},
        {kNameAddKey, kAddKeyName},
        {kNameRemoveKey, kRemoveKeyName},
        {kNameSearchKey, kSearchKeyName},
        {kNamePreviousKey, kPreviousKeyName},
        {kNameSearchExactKey, kSearchExactKeyName},
        {kNameFirstKey, kFirstKeyName},
        {kNameLastKey, kLastKeyName},
        {kNameNextKey, kNextKeyName},
        {kNameClearKeyFile, kClearKeyFileName},
        {kNameGetKeyError, kGetKeyErrorName},
        {kNameSetKeyError, kSetKeyErrorName},
        {kNameSetKeyDupes, kSetKeyDupesName},
        {kNameDeleteIndex, kDeleteIndexName},
    };
    for (const auto& [id, name] : names) {
        // Cleared for every name, so a string that fails to load compares as empty and not as the
        // name before it.
        char text[kFunctionNameSize] = {};
        LoadString(0, id, text, sizeof text);
        EXPECT_STREQ(text, name) << id;
    }
}

TEST(AllocateForDriver, GivesZeroedObjectsOfEachKind) {
    auto* descriptor = static_cast<FieldDescriptor*>(allocateForDriver(kAllocateDescriptor, 0));
    ASSERT_NE(descriptor, nullptr);
    // Packed members are copied out before comparing: a reference to one may be misaligned.
    const char* name = descriptor->name;
    const char* picture = descriptor->picture;
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(picture, nullptr);
    auto* node = static_cast<FieldNode*>(allocateForDriver(kAllocateNode, 0));
    ASSERT_NE(node, nullptr);
    const FieldNode* next = node->next;
    const FieldNode* previous = node->previous;
    EXPECT_EQ(next, nullptr);
    EXPECT_EQ(previous, nullptr);
    // The size counts only for this kind; the two objects above are asked for with 0. Index 11 is
    // the last of the 12 bytes, so the block is zeroed to its end.
    char* block = static_cast<char*>(allocateForDriver(kAllocateBlock, 12));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[11], 0);
    // A negative size and an unknown kind both give null, the latter even with a usable size.
    EXPECT_EQ(allocateForDriver(kAllocateBlock, -1), nullptr);
    EXPECT_EQ(allocateForDriver(3, 10), nullptr);
    // Neither kind nor size is passed back: one release function takes all three.
    releaseForDriver(descriptor);
    releaseForDriver(node);
    releaseForDriver(block);
}

}  // namespace
