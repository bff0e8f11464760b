// A table appended to while its files are held for a run, stopped inside chosen writes (the file
// layer's fault point) or on a full disk: whatever the moment, the header counts only records that
// are whole, memo texts included (and whole records a stop left past it before the end mark are read
// as the table's), the memo file's next free block lies past every memo text a
// counted record uses, and the records counted are the first ones appended.
#include "platform/file/write_fault.h"
#include "tests/quillmox/table/table_fixture.h"
#include "tests/support/child_process.h"

#include <cstring>
#include <filesystem>

namespace {

// Enough for more than one write-back: without memos a record takes 17 bytes, with one a memo
// block of 512 more.
constexpr std::uint32_t kAppends = 20000;
constexpr std::uint32_t kAppendsWithMemos = 1200;
constexpr std::size_t kNameLength = 16;
constexpr std::size_t kNoteOffset = 1 + kNameLength;  // after the deletion mark and the name
constexpr std::size_t kNoteLength = 10;
constexpr std::uint64_t kMemoBlockSize = 512;
constexpr char kEndOfFile = '\x1a';
// Every third record has no memo text, so that the memo file is not written at every record.
constexpr std::uint32_t kRecordsPerEmptyNote = 3;

std::string nameOf(std::uint32_t n) { return "name " + std::to_string(n); }
std::string noteOf(std::uint32_t n) {
    return n % kRecordsPerEmptyNote == 0 ? "" : "note of record " + std::to_string(n) + std::string(n % 40, '+');
}

std::uint32_t little(const std::string& bytes, std::size_t at, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

class HeldAppendsTest : public TableTest {
protected:
    // Makes the table and appends records to it while its files are held, with the fault armed
    // for the nth write from the hold on (none for 0).
    static int appendHeld(const std::string& file, bool memos, std::uint64_t nth = 0, std::uint64_t part = 0) {
        startScriptSession("answer OK\n");
        {
            DataTable made(kDriverName, file.c_str(), false);
            for (const FieldDescriptor& f :
                 {field("NAME", kFieldCharacter, kNameLength), field("NOTE", kFieldMemo, kNoteLength)})
                if ((memos || std::strcmp(f.name, "NAME") == 0) && !made.addField(f))
                    return 2;
            if (!made.writeHeader())
                return 3;
        }
        DataTable table(kDriverName, file.c_str(), false);
        if (!table.holdFiles(true))
            return 3;
        if (nth != 0)
            armWriteFault(nth, WriteFaultAction::Stop, 0, part);
        for (std::uint32_t n = 1; n <= (memos ? kAppendsWithMemos : kAppends); ++n) {
            if (!put(table, "NAME", nameOf(n).c_str()) || (memos && !put(table, "NOTE", noteOf(n).c_str())))
                return 4;
            if (!table.appendRecord())
                break;
        }
        table.releaseFiles();
        writeFile(file + ".transcript", takeTranscript());
        return 0;
    }

    // The header's count against the file's records, and every counted record read back.
    void expectWhole(const std::string& file, bool memos, const std::string& context) {
        const std::string bytes = readFile(file);
        ASSERT_GE(bytes.size(), 32u) << context;
        const std::uint32_t headerCounted = little(bytes, 4, 4);
        const std::uint32_t headerLength = little(bytes, 8, 2);
        const std::uint32_t recordLength = little(bytes, 10, 2);
        ASSERT_GE(bytes.size(), headerLength + std::uint64_t{headerCounted} * recordLength) << context;
        // The records the header counts, and after them the whole ones a stop left before the end
        // mark, which every reader takes in.
        startScriptSession("");
        const std::uint32_t counted = DataTable(kDriverName, file.c_str(), false).recordCount();
        endScriptSession();
        ASSERT_GE(counted, headerCounted) << context;
        ASSERT_GE(bytes.size(), headerLength + std::uint64_t{counted} * recordLength) << context;
        for (std::uint32_t n = 1; n <= counted; ++n)
            ASSERT_EQ(bytes[headerLength + (n - 1) * recordLength], ' ') << context << ", record " << n << "'s mark";
        if (memos)
            expectMemoPointerPastTheCountedTexts(file, bytes, counted, headerLength, recordLength, context);

        startScriptSession("");
        DataTable table(kDriverName, file.c_str(), false);
        ASSERT_EQ(table.recordCount(), counted) << context;
        std::uint32_t n = 0;
        for (bool more = table.firstRecord(); more; more = table.nextRecord()) {
            ++n;
            ASSERT_EQ(get(table, "NAME"), (nameOf(n) + std::string(kNameLength, ' ')).substr(0, kNameLength))
                << context << ", record " << n;
            if (memos) {
                ASSERT_EQ(get(table, "NOTE"), noteOf(n)) << context << ", record " << n;
            }
        }
        EXPECT_EQ(n, counted) << context;
        EXPECT_EQ(takeTranscript(), "") << context;
        endScriptSession();
    }

    // A program that trusts the memo file's next free block alone writes its next text there: no
    // text a counted record uses may reach past it.
    static void expectMemoPointerPastTheCountedTexts(const std::string& file, const std::string& bytes,
                                                     std::uint32_t counted, std::uint32_t headerLength,
                                                     std::uint32_t recordLength, const std::string& context) {
        const std::string memo = readFile(file.substr(0, file.size() - 3) + "dbt");
        ASSERT_GE(memo.size(), 4u) << context;
        const std::uint64_t nextFree = little(memo, 0, 4);
        for (std::uint32_t n = 1; n <= counted; ++n) {
            const std::string reference =
                bytes.substr(headerLength + (n - 1) * recordLength + kNoteOffset, kNoteLength);
            if (reference.find_first_not_of(' ') == std::string::npos)
                continue;
            const std::uint64_t block = std::stoull(reference);
            const std::size_t textEnd = memo.find(kEndOfFile, block * kMemoBlockSize);
            ASSERT_NE(textEnd, std::string::npos) << context << ", record " << n;
            ASSERT_LE(textEnd, nextFree * kMemoBlockSize) << context << ", record " << n << " uses block " << block;
        }
    }
};

TEST_F(HeldAppendsTest, AStopInsideAnyWriteLeavesOnlyWholeRecordsCounted) {
    // Every write from the hold on, with none, a few or all of its bytes on disk at the stop.
    const std::uint64_t parts[] = {0, 5, UINT64_MAX};
    for (const bool memos : {false, true}) {
        std::uint64_t stopped = 0;
        for (std::uint64_t nth = 1;; ++nth) {
            int code = 0;
            for (const std::uint64_t part : parts) {
                const std::string file =
                    path((memos ? "memo" : "plain") + std::to_string(nth) + "_" + std::to_string(part % 1000) + ".dbf");
                code = exitOfChild([&] { return appendHeld(file, memos, nth, part); });
                if (code != kWriteFaultExitCode)
                    break;
                const std::string context = std::string(memos ? "memos" : "no memos") + ", write " +
                                            std::to_string(nth) + ", " + std::to_string(part) + " bytes";
                expectWhole(file, memos, context);
                std::filesystem::remove(file);
            }
            if (code != kWriteFaultExitCode) {
                ASSERT_EQ(code, 0) << "write " << nth;
                break;
            }
            ++stopped;
        }
        EXPECT_GE(stopped, memos ? 6u : 4u) << "the appends took several write-backs";
    }
}

TEST_F(HeldAppendsTest, AFullDiskLeavesACountThatMatchesTheRecordsAndNamesTheFile) {
    for (const bool memos : {false, true}) {
        const std::string file = path(memos ? "full_memo.dbf" : "full.dbf");
        const int code = exitOfChildUnderSizeLimit(rlim_t{300} * 1024, [&] { return appendHeld(file, memos); });
        ASSERT_EQ(code, 0);
        const std::string bytes = readFile(file);
        const std::uint32_t counted = little(bytes, 4, 4);
        EXPECT_GT(counted, 0u);
        EXPECT_LT(counted, memos ? kAppendsWithMemos : kAppends);
        const std::uint64_t end = little(bytes, 8, 2) + std::uint64_t{counted} * little(bytes, 10, 2);
        EXPECT_EQ(bytes.size(), end + 1) << "the file ends after its counted records and the end mark";
        EXPECT_EQ(bytes.back(), '\x1a');
        expectWhole(file, memos, memos ? "full disk, memos" : "full disk");
        const std::string shown = memos ? file.substr(0, file.size() - 3) + "dbt" : file;
        EXPECT_NE(readFile(file + ".transcript").find("Cannot write " + shown), std::string::npos)
            << readFile(file + ".transcript");
    }
}

}  // namespace
