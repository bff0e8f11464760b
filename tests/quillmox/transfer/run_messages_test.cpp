// A full disk (or quota) is told of by the file the run could not write, a table output and a text
// output alike, where the system's words for it were "Cannot make".
#include "platform/file/write_fault.h"
#include "tests/quillmox/transfer/transfer_fixture.h"

#include <cerrno>

namespace {

TEST_F(TransferTest, AFullDiskIsToldOfByTheFileItCouldNotWrite) {
    makeTable("in.dbf", {{"NAME", kCharacter, 8}}, {{"Ada"}, {"Alan"}});
    struct Case {
        const char* output;
        const char* library;
        const char* told;
    } cases[] = {
        {"out.dbf", kDriver, "\"WriteRecord\" \"The disk holding $OUT is full; it keeps the records written before\""},
        {"out.txt", "", "\"Fernwick For Windows!\" \"The disk holding $OUT is full\""},
    };
    for (const Case& c : cases) {
        for (int error : {ENOSPC, EDQUOT}) {
            TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path(c.output).c_str(), c.library,
                            delimited(',', '"'), false);
            linkSameNames(job);
            armWriteFault(1, WriteFaultAction::Fail, error);
            EXPECT_FALSE(run(job, "answer OK\nanswer OK\n")) << c.output;
            disarmWriteFault();
            std::string told = c.told;
            told.replace(told.find("$OUT"), 4, path(c.output));
            EXPECT_NE(transcript_.find(told), std::string::npos) << c.output << ": " << transcript_;
            EXPECT_EQ(transcript_.find("Cannot make"), std::string::npos) << transcript_;
        }
    }
}

}  // namespace
