// The host table drivers get at load: its calls over the program's file layer, and the run number.
#include "quillmox/driver/driver_host.h"

#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DriverHost, FileCallsAndCaseBlindLookup) {
    const DriverHost* host = driverHost();
    EXPECT_EQ(host->version, kDriverContractVersion);
    DriverContext context;
    const ScratchFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    const std::string& folder = scratch.path();
    const std::string path = folder + "/Key.IDX";

    const std::int32_t file = host->openFile(&context, path.c_str(), kHostOpenCreate);
    ASSERT_GE(file, 0);
    EXPECT_EQ(host->writeAt(&context, file, "abcdef", 6, 0), 1);
    EXPECT_EQ(host->truncateTo(&context, file, 4), 1);
    EXPECT_EQ(host->sizeOf(&context, file), 4);
    char bytes[8] = {};
    EXPECT_EQ(host->readAt(&context, file, bytes, sizeof bytes, 1), 3) << "short at the end of the file";
    EXPECT_EQ(std::string(bytes), "bcd");
    host->closeFile(&context, file);
    EXPECT_EQ(host->openFile(&context, (folder + "/missing").c_str(), kHostOpenReadWrite), -1);

    char found[256] = {};
    ASSERT_EQ(host->findIgnoringCase(&context, (folder + "/key.idx").c_str(), found, sizeof found), 1);
    EXPECT_EQ(std::string(found), path);
    EXPECT_EQ(host->findIgnoringCase(&context, (folder + "/other.idx").c_str(), found, sizeof found), 0);
}

TEST(DriverHost, RunNumberIsNewForEveryRunAndZeroOutside) {
    const DriverHost* host = driverHost();
    DriverContext context;
    EXPECT_EQ(host->runNumber(&context), 0u);
    std::uint64_t first = 0;
    {
        HostRunScope run;
        first = host->runNumber(&context);
        EXPECT_NE(first, 0u);
        EXPECT_EQ(host->runNumber(&context), first);
    }
    EXPECT_EQ(host->runNumber(&context), 0u);
    HostRunScope next;
    EXPECT_NE(host->runNumber(&context), first);
}

}  // namespace
