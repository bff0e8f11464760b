/*
 * Tests how a Windows-style library name is turned into a shared object on disk, and how the
 * loaded library is then counted and called. Resolving is tried alone first, with names in mixed
 * case and .dll endings, through scratch folders and the FERNWICK_LIBPATH variable. The loading
 * tests then call small functions in prebuilt libraries, whose integer results tell which file was
 * loaded and how often its LibMain ran. Handles and load error codes share one integer type, so
 * error codes are also passed where a handle is expected.
 */
#include "platform/library/library.h"

#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

const std::string kRoot = PLATFORM_TEST_ROOT;
const std::string kLibs = kRoot + "/libs";

using IntFunction = int (*)();

// Gives -1 when the library has no such function, so a missing export shows as a wrong number
// instead of a call through null.
int callInt(HINSTANCE library, const char* name) {
    auto function = reinterpret_cast<IntFunction>(GetProcAddress(library, name));
    return function ? function() : -1;
}

std::string canonical(const std::string& path) { return std::filesystem::canonical(path).string(); }

// The environment belongs to the whole process. Clearing the variable before and after each test
// keeps a value from the shell or an earlier test out of the search.
class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("FERNWICK_LIBPATH"); }
    void TearDown() override { unsetenv("FERNWICK_LIBPATH"); }
};

TEST_F(LibraryTest, NamesResolveIgnoringCaseWithDllAsSo) {
    setenv("FERNWICK_LIBPATH", kLibs.c_str(), 1);
    const std::string expected = canonical(kLibs + "/version_1623.so");
    for (const char* name : {"version_1623.so", "VERSION_1623.DLL", "Version_1623.dll", "version_1623"})
        EXPECT_EQ(resolveLibraryPath(name), expected) << name;
    EXPECT_EQ(resolveLibraryPath((kLibs + "/VERSION_1623.DLL").c_str()), expected);
    EXPECT_EQ(resolveLibraryPath("version_1623.dl"), "");
    EXPECT_EQ(resolveLibraryPath(""), "");
    EXPECT_EQ(resolveLibraryPath(nullptr), "");
}

TEST_F(LibraryTest, SearchOrderIsPathThenLibpathThenBesideThenInstalled) {
    ScratchFolder given, listed, empty;
    given.write("Order_Probe.so", "given");
    listed.write("ORDER_PROBE.SO", "listed");
    given.write("order_probe.so.d", "not it");

    // Installed tree only, beside the executable, then $FERNWICK_LIBPATH in its order, then a path.
    EXPECT_EQ(resolveLibraryPath("FALLBACK_PROBE.DLL"), canonical(kRoot + "/lib/fernwick/fallback_probe.so"));
    EXPECT_EQ(resolveLibraryPath("ORDER_PROBE.DLL"), canonical(kRoot + "/bin/order_probe.so"));
    // The list reads empty folder, empty entry, listed, given. The first two must be passed over
    // without ending the search, and listed comes before given, so its copy wins.
    setenv("FERNWICK_LIBPATH", (empty.path() + "::" + listed.path() + ":" + given.path()).c_str(), 1);
    EXPECT_EQ(resolveLibraryPath("ORDER_PROBE.DLL"), canonical(listed.file("ORDER_PROBE.SO")));
    EXPECT_EQ(resolveLibraryPath((given.path() + "/order_probe.dll").c_str()), canonical(given.file("Order_Probe.so")));
    // A path whose folder lacks the file falls back to the search by file name.
    EXPECT_EQ(resolveLibraryPath((empty.path() + "/order_probe.dll").c_str()),
              canonical(listed.file("ORDER_PROBE.SO")));
}

TEST_F(LibraryTest, DotInAFolderNameIsNoExtension) {
    ScratchFolder folder;
    std::filesystem::create_directory(folder.file("v1.0"));
    folder.write("v1.0/Probe.so", "x");
    // Looking for the last dot in the whole path would take .0/PROBE for the extension, and the
    // name would not be completed with .so.
    EXPECT_EQ(resolveLibraryPath((folder.file("v1.0") + "/PROBE").c_str()), canonical(folder.file("v1.0/Probe.so")));
}

TEST_F(LibraryTest, BareNameIsNotTakenFromTheCurrentDirectory) {
    ScratchFolder here;
    here.write("only_here.so", "x");
    char cwd[4096];
    ASSERT_TRUE(getcwd(cwd, sizeof cwd));
    ASSERT_EQ(chdir(here.path().c_str()), 0);
    std::string bare = resolveLibraryPath("ONLY_HERE.DLL");
    std::string relative = resolveLibraryPath("./ONLY_HERE.DLL");
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(bare, "");
    EXPECT_EQ(relative, canonical(here.file("only_here.so")));
}

TEST_F(LibraryTest, FailuresGiveLoadCodesNeverZero) {
    ScratchFolder folder;
    folder.write("text.so", "this is not a shared object\n");
    std::filesystem::create_directory(folder.file("folder.so"));
    setenv("FERNWICK_LIBPATH", folder.path().c_str(), 1);
    EXPECT_EQ(LoadLibrary("MISSING.DLL"), kLoadFileNotFound);
    // The name matches folder.so, but that is a directory and counts as not found; text.so is a
    // file, so it gets as far as loading and gives another code.
    EXPECT_EQ(LoadLibrary("FOLDER.DLL"), kLoadFileNotFound);
    EXPECT_EQ(LoadLibrary("TEXT.DLL"), kLoadNotLoadable);
    EXPECT_EQ(LoadLibrary(nullptr), kLoadFileNotFound);
    EXPECT_FALSE(FreeLibrary(kLoadNotLoadable));
    EXPECT_FALSE(FreeLibrary(kFirstLibraryHandle));
    EXPECT_EQ(GetProcAddress(kLoadFileNotFound, "probeId"), nullptr);
    EXPECT_EQ(GetModuleFileName(kLoadFileNotFound), "");
}

TEST_F(LibraryTest, SameLibraryTwiceSharesHandleAndRunsLibMainOnce) {
    setenv("FERNWICK_LIBPATH", kLibs.c_str(), 1);
    HINSTANCE first = LoadLibrary("LIBMAIN_COUNTER.DLL");
    ASSERT_GT(first, kFirstLibraryHandle);  // also above 32, which some callers take for failure
    // Another spelling of the same file adds a reference to the library already loaded. With two
    // references, the first FreeLibrary leaves it callable and the second ends the handle, after
    // which calls with it fail.
    HINSTANCE second = LoadLibrary((kLibs + "/libmain_counter.so").c_str());
    EXPECT_EQ(second, first);
    EXPECT_EQ(callInt(first, "libMainCallCount"), 1);
    EXPECT_EQ(callInt(first, "libMainSelf"), first);
    EXPECT_EQ(GetModuleFileName(first), canonical(kLibs + "/libmain_counter.so"));
    EXPECT_EQ(GetProcAddress(first, "noSuchFunction"), nullptr);

    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(callInt(first, "probeId"), 1);  // one reference left
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(GetProcAddress(first, "probeId"), nullptr);
    EXPECT_FALSE(FreeLibrary(first));

    HINSTANCE other = LoadLibrary("VERSION_NONE.DLL");  // no LibMain: loads all the same
    ASSERT_GE(other, kFirstLibraryHandle);
    // The freed number is not handed out again here, so the old handle does not reach the new
    // library.
    EXPECT_NE(other, first);
    EXPECT_EQ(callInt(other, "probeId"), 1);
    FreeLibrary(other);
}

TEST_F(LibraryTest, LibMainRefusingTheLoadUnloadsIt) {
    setenv("FERNWICK_LIBPATH", kLibs.c_str(), 1);
    EXPECT_EQ(LoadLibrary("LIBMAIN_REFUSE.DLL"), kLoadInitFailed);
}

TEST_F(LibraryTest, LoadsBesideTheExecutableAndFromTheInstalledTree) {
    HINSTANCE beside = LoadLibrary("Order_Probe.DLL");
    HINSTANCE installed = LoadLibrary("FALLBACK_PROBE.DLL");
    // 2 marks the copy in bin and 4 the one in lib/fernwick; each number is built into its
    // library, so it proves which file was loaded.
    EXPECT_EQ(callInt(beside, "probeId"), 2);
    EXPECT_EQ(callInt(installed, "probeId"), 4);
    FreeLibrary(beside);
    FreeLibrary(installed);
}

}  // namespace
