// A run into a new table with memos, stopped inside each of its writes in turn (the file layer's
// fault point): the output's header never counts a record that is not whole, and the records it
// counts are the input's first ones, memo texts included.
#include "platform/file/write_fault.h"
#include "tests/platform/child_process.h"
#include "tests/quillmox/transfer/transfer_fixture.h"

namespace {

constexpr int kRecords = 1200;  // memo blocks enough for several write-backs

std::uint32_t headerCount(const std::string& bytes) {
    std::uint32_t count = 0;
    for (int i = 0; i < 4; ++i)
        count |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[4 + i])) << (8 * i);
    return count;
}

TEST_F(TransferTest, ARunStoppedInsideAnyWriteLeavesAWholeOutput) {
    Rows rows;
    for (int n = 1; n <= kRecords; ++n)
        rows.push_back({"name " + std::to_string(n), "the memo of record " + std::to_string(n)});
    makeTable("in.dbf", {{"NAME", kCharacter, 16}, {"NOTE", kFieldMemo, 10}}, rows);
    const Rows input = tableRows("in.dbf");
    int stops = 0;
    for (std::uint64_t nth = 1;; ++nth) {
        std::filesystem::remove(path("out.dbf"));
        std::filesystem::remove(path("out.dbt"));
        const int code = exitOfChild([&] {
            TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.dbf").c_str(), kDriver,
                            AsciiOptions{}, false);
            linkSameNames(job);
            armWriteFault(nth, WriteFaultAction::Stop, 0, 5);
            return run(job, "answer OK\n") ? 0 : 1;
        });
        if (code != kWriteFaultExitCode) {
            ASSERT_EQ(code, 0) << "write " << nth;
            EXPECT_EQ(tableRows("out.dbf"), input);
            break;
        }
        ++stops;
        const std::uint32_t counted = headerCount(readFile(path("out.dbf")));
        const Rows output = tableRows("out.dbf");
        ASSERT_EQ(output.size(), counted) << "write " << nth;
        EXPECT_TRUE(std::equal(output.begin(), output.end(), input.begin())) << "write " << nth;
    }
    EXPECT_GE(stops, 8);
}

}  // namespace
