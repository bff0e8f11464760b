#include "quillmox/ascii/text_file.h"

#include "tests/quillmox/quillmox_test.h"
#include "tests/support/child_process.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <vector>

namespace {

using TextFileTest = QuillmoxTest;

std::vector<std::string> linesOf(TextFile& file) {
    std::vector<std::string> lines;
    std::string line;
    file.rewind();
    while (file.readLine(line))
        lines.push_back(line);
    return lines;
}

TEST_F(TextFileTest, ReadsLinesAsTextMode) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},      // lone LF ends a line; a last line without a line end counts
        {"a\rb\r\n", {"a", "b"}},  // a lone CR ends a line too
        {"\r\n\r\n", {""}},        // an empty last line is no line
        {"\r\n", {}},
        {"\xEF\xBB\xBF"
         "a\r\n\xEF\xBB\xBF",
         {"a", "\xEF\xBB\xBF"}},  // only a byte order mark at the start is dropped
        {"a\r\n\x1a"
         "b\r\n",
         {"a", "\x1a"
               "b"}},      // a Ctrl-Z inside the text is a character
        {"a\x1a", {"a"}},  // as the file's last byte it ends the text
        {"a\r\n\x1a", {"a"}},
        {std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
        {std::string(100000, 'x') + "\r\ny", {std::string(100000, 'x'), "y"}},  // no line is split
        // UTF-16 behind its byte order mark, either way round, reads as UTF-8 (behind UTF-8's mark,
        // which is no part of the text), a pair of surrogates as one character.
        {std::string("\xFF\xFE"
                     "a\0,\0\xFC\0\r\0\n\0\x3D\xD8\x00\xDE",
                     16),
         {"a,\xC3\xBC", "\xF0\x9F\x98\x80"}},
        {std::string("\xFE\xFF\0a\0\n\xD8\x3D", 8), {"a", "\xEF\xBF\xBD"}},  // half a pair: U+FFFD
    };
    for (const Case& c : cases) {
        TextFile file;
        ASSERT_TRUE(file.open(write("t.txt", c.bytes).c_str(), TextFile::Mode::readOnly));
        EXPECT_EQ(linesOf(file), c.lines) << c.bytes.substr(0, 20);
    }
}

// A file only read, read to its end once, then changed by another program before it is read again:
// only a file that now ends before the text found the first time was cut short. One that grew, one
// whose final Ctrl-Z was cut away, and one the program itself writes are not.
TEST_F(TextFileTest, AFileOnlyReadThatEndsShortOfItsTextWasCutShort) {
    constexpr std::size_t kLines = 20000;  // several read blocks
    std::string text;
    for (std::size_t i = 0; i < kLines; ++i)
        text += "0123456789\r\n";
    struct Case {
        std::string bytes;
        TextFile::Mode mode;
        std::function<void(const std::string&)> change;
        bool cutShort;
        const char* why;
    } cases[] = {
        {text, TextFile::Mode::readOnly, [](const std::string& name) { ASSERT_EQ(truncate(name.c_str(), 100000), 0); },
         true, "cut inside the text"},
        {text, TextFile::Mode::readOnly, [](const std::string& name) { ASSERT_EQ(truncate(name.c_str(), 0), 0); }, true,
         "emptied"},
        {text, TextFile::Mode::readOnly, [&](const std::string&) { write("t.txt", read("t.txt") + "more\r\n"); }, false,
         "grown"},
        {text + "\x1a", TextFile::Mode::readOnly,
         [&](const std::string& name) { ASSERT_EQ(truncate(name.c_str(), static_cast<off_t>(text.size())), 0); }, false,
         "cut at its Ctrl-Z"},
        {text, TextFile::Mode::readWrite, [](const std::string& name) { ASSERT_EQ(truncate(name.c_str(), 100000), 0); },
         false, "open for writing too"},
    };
    for (const Case& c : cases) {
        const std::string name = write("t.txt", c.bytes);
        TextFile file;
        ASSERT_TRUE(file.open(name.c_str(), c.mode));
        EXPECT_EQ(linesOf(file).size(), kLines) << c.why;
        std::string line;
        file.rewind();
        ASSERT_TRUE(file.readLine(line)) << c.why;
        c.change(name);
        while (file.readLine(line))
            ;
        EXPECT_EQ(file.cutShort(), c.cutShort) << c.why;
    }
}

TEST_F(TextFileTest, LimitedReadSkipsTheRestOfTheLine) {
    TextFile file;
    ASSERT_TRUE(file.open(write("t.txt", "abcdef\r\ngh\r\n").c_str(), TextFile::Mode::readOnly));
    std::string line;
    ASSERT_TRUE(file.readLine(line, 3));
    EXPECT_EQ(line, "abc");
    ASSERT_TRUE(file.readLine(line, 3));
    EXPECT_EQ(line, "gh");
    EXPECT_FALSE(file.readLine(line, 3));
}

TEST_F(TextFileTest, AppendsAtTheEndOfTheText) {
    struct Case {
        std::string before;
        std::string after;
    } cases[] = {
        {"", "new\r\n"},
        {"old\r\n", "old\r\nnew\r\n"},
        {"old", "old\r\nnew\r\n"},  // a new line is never joined to an unended one
        {"old\r", "old\rnew\r\n"},  // a lone CR ends the line
        {"\xEF\xBB\xBF", "\xEF\xBB\xBFnew\r\n"},
        {"old\r\n\x1a", "old\r\nnew\r\n"},  // a Ctrl-Z that ends the file is dropped
        {"old\r\n\x1a"
         "text\r\n",
         "old\r\n\x1atext\r\nnew\r\n"},  // one inside the text is a character of it
    };
    for (const Case& c : cases) {
        std::string name = write("t.txt", c.before);
        {
            TextFile file;
            ASSERT_TRUE(file.open(name.c_str(), TextFile::Mode::readWrite));
            // Appending without reading first and after reading to the end must agree.
            ASSERT_TRUE(file.append("new\n"));
        }
        EXPECT_EQ(read("t.txt"), c.after) << c.before;
        write("t.txt", c.before);
        {
            TextFile file;
            ASSERT_TRUE(file.open(name.c_str(), TextFile::Mode::readWrite));
            linesOf(file);
            ASSERT_TRUE(file.append("new\n"));
        }
        EXPECT_EQ(read("t.txt"), c.after) << c.before;
    }
}

// ASCII text in UTF-16 of the byte order.
std::string units(std::string_view ascii, bool bigEndian = false) {
    std::string out;
    for (const char c : ascii) {
        out += bigEndian ? '\0' : c;
        out += bigEndian ? c : '\0';
    }
    return out;
}

TEST_F(TextFileTest, AUtf16TextIsAppendedToInUtf16) {
    const std::string le = "\xFF\xFE";
    const std::string be = "\xFE\xFF";
    // "new" with u-umlaut and a character of two units, each way round.
    const std::string newLe = units("new") + std::string("\xFC\0\x3D\xD8\x00\xDE", 6) + units("\r\n");
    const std::string newBe = units("new", true) + std::string("\0\xFC\xD8\x3D\xDE\x00", 6) + units("\r\n", true);
    struct Case {
        std::string before;
        std::string after;
    } cases[] = {
        {le, le + newLe},
        {le + units("old\r\n"), le + units("old\r\n") + newLe},
        {le + units("old"), le + units("old\r\n") + newLe},            // a new line is never joined to an unended one
        {le + units("old\r\n\x1a"), le + units("old\r\n") + newLe},    // a final Ctrl-Z is dropped
        {le + units("old\r\n") + "x", le + units("old\r\n") + newLe},  // half a unit is no character
        {be + units("old", true), be + units("old\r\n", true) + newBe},
        {be + units("old\r\n\x1a", true), be + units("old\r\n", true) + newBe},
    };
    for (const Case& c : cases) {
        for (const bool held : {false, true}) {
            const std::string name = write("t.txt", c.before);
            TextFile file;
            ASSERT_TRUE(file.open(name.c_str(), TextFile::Mode::readWrite));
            EXPECT_NE(file.encoding(), TextFile::Encoding::bytes);
            ASSERT_TRUE(!held || file.setAside(false));
            ASSERT_TRUE(file.append("new\xC3\xBC\xF0\x9F\x98\x80\n") && file.release());
            EXPECT_EQ(read("t.txt"), c.after) << c.before << (held ? " held" : "");
            // What the file holds now is read, in UTF-8.
            const std::vector<std::string> lines = linesOf(file);
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back(), "new\xC3\xBC\xF0\x9F\x98\x80");
        }
    }
    // A text said to be UTF-16 gets its byte order mark when it holds nothing yet, also in place of
    // what it held; one without a mark is little-endian.
    for (const bool emptying : {false, true}) {
        const std::string name = write("t.txt", emptying ? "old\r\n" : "");
        TextFile file;
        ASSERT_TRUE(file.open(name.c_str(), TextFile::Mode::readWrite));
        file.takeEncoding(TextFile::Encoding::utf16Little);
        ASSERT_TRUE(file.setAside(emptying) && file.append("a\n") && file.release());
        EXPECT_EQ(read("t.txt"), le + units("a\r\n"));
    }
    const std::string name = write("t.txt", units("a\r\n"));
    TextFile file;
    ASSERT_TRUE(file.open(name.c_str(), TextFile::Mode::readWrite));
    file.takeEncoding(TextFile::Encoding::utf16Little);
    EXPECT_EQ(linesOf(file), std::vector<std::string>{"a"});
    ASSERT_TRUE(file.append("b\n") && file.flush());
    EXPECT_EQ(read("t.txt"), units("a\r\nb\r\n"));
}

TEST_F(TextFileTest, ReadsWhatWasAppendedAfterRewinding) {
    TextFile file;
    ASSERT_TRUE(file.open(path("t.txt").c_str(), TextFile::Mode::readWrite));
    EXPECT_EQ(linesOf(file), std::vector<std::string>{});
    ASSERT_TRUE(file.append("a\nb\n"));
    ASSERT_TRUE(file.append("c\n"));
    EXPECT_EQ(linesOf(file), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(read("t.txt"), "a\r\nb\r\nc\r\n");
    ASSERT_TRUE(file.empty());
    EXPECT_EQ(read("t.txt"), "");
}

TEST_F(TextFileTest, AppendsWaitToBeWrittenOutAndAFailedWriteLeavesNone) {
    std::string name = write("t.txt", "old\r\n");
    {
        TextFile file;
        ASSERT_TRUE(file.open(name.c_str(), TextFile::Mode::readWrite));
        ASSERT_TRUE(file.append("new\n"));
        EXPECT_EQ(read("t.txt"), "old\r\n");
        ASSERT_TRUE(file.flush());
        EXPECT_EQ(read("t.txt"), "old\r\nnew\r\n");
        const std::string big(kJoinedTextLimit, 'b');
        ASSERT_TRUE(file.append(big));
        EXPECT_EQ(read("t.txt"), "old\r\nnew\r\n" + big) << "the limit writes them out";
    }
    write("t.txt", "old\r\n");
    // A file that takes only part of what waits (a size limit of 16 bytes) keeps none of it.
    EXPECT_EQ(exitOfChildUnderSizeLimit(16,
                                        [&] {
                                            TextFile file;
                                            return file.open(name.c_str(), TextFile::Mode::readWrite) &&
                                                           file.append(std::string(40, 'x') + "\n") && !file.flush() &&
                                                           errno == EFBIG
                                                       ? 0
                                                       : 1;
                                        }),
              0);
    EXPECT_EQ(read("t.txt"), "old\r\n");
}

TEST_F(TextFileTest, HeldTextsReachTheFileOnlyWhenReleased) {
    struct Case {
        std::string before;
        bool emptying;
        std::string after;
    } cases[] = {
        {"old", false, "old\r\nnew\r\n"},
        {"old\r\n\x1a", false, "old\r\nnew\r\n"},
        {"old", true, "new\r\n"},
        {"\xEF\xBB\xBFold", true, "\xEF\xBB\xBFnew\r\n"},  // a text in place of one with a byte order mark keeps it
    };
    for (const Case& c : cases) {
        std::string name = write("t.txt", c.before);
        TextFile file;
        ASSERT_TRUE(file.open(name.c_str(), TextFile::Mode::readWrite));
        ASSERT_TRUE(file.setAside(c.emptying));
        ASSERT_TRUE(file.append("new\n"));
        ASSERT_TRUE(file.flush());
        EXPECT_EQ(read("t.txt"), c.before) << "set aside";
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 1)
            << "set aside nowhere in sight";
        ASSERT_TRUE(file.release());
        EXPECT_EQ(read("t.txt"), c.after) << c.before;
    }
    // Dropped, they leave the file as it was, and what comes later goes after its text.
    std::string name = write("t.txt", "old");
    TextFile file;
    ASSERT_TRUE(file.open(name.c_str(), TextFile::Mode::readWrite));
    ASSERT_TRUE(file.setAside(true));
    ASSERT_TRUE(file.append("gone\n"));
    file.drop();
    EXPECT_EQ(read("t.txt"), "old");
    ASSERT_TRUE(file.append("new\n") && file.flush());
    EXPECT_EQ(read("t.txt"), "old\r\nnew\r\n");
}

TEST_F(TextFileTest, HeldTextsTheFileCannotTakeLeaveNoneOfThem) {
    std::string name = write("t.txt", "old\r\n");
    // Files may grow to 16 bytes: the 12 bytes set aside fit, not after the file's 5.
    EXPECT_EQ(exitOfChildUnderSizeLimit(16,
                                        [&] {
                                            TextFile file;
                                            return file.open(name.c_str(), TextFile::Mode::readWrite) &&
                                                           file.setAside(false) && file.append("0123456789\n") &&
                                                           !file.release() && errno == EFBIG
                                                       ? 0
                                                       : 1;
                                        }),
              0);
    EXPECT_EQ(read("t.txt"), "old\r\n");
}

std::size_t entriesIn(const std::string& folder) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// The new content replaces the file it is built beside: a symbolic link stays a link to it, and the
// file keeps its mode. A file with a second hard link is written in place, so both names see it.
TEST_F(TextFileTest, ReleasedTextsReplaceTheFileBehindItsLinksWithItsMode) {
    for (bool emptying : {true, false}) {
        std::filesystem::remove_all(path("data"));
        std::filesystem::create_directory(path("data"));
        const std::string target = write("data/t.txt", "old\r\n");
        ASSERT_EQ(chmod(target.c_str(), 0640), 0);
        ASSERT_EQ(symlink(target.c_str(), path("link.txt").c_str()), 0);
        TextFile file;
        ASSERT_TRUE(file.open(path("link.txt").c_str(), TextFile::Mode::readWrite));
        ASSERT_TRUE(file.setAside(emptying));
        ASSERT_TRUE(file.append("new\n"));
        ASSERT_TRUE(file.release());
        const std::string expected = emptying ? "new\r\n" : "old\r\nnew\r\n";
        EXPECT_EQ(read("data/t.txt"), expected);
        struct stat link {
        }, status{};
        ASSERT_EQ(lstat(path("link.txt").c_str(), &link), 0);
        EXPECT_TRUE(S_ISLNK(link.st_mode));
        ASSERT_EQ(stat(target.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0640u);
        EXPECT_EQ(entriesIn(path("data")), 1u) << "nothing is left beside it";
        // The table goes on with the new file.
        ASSERT_TRUE(file.append("more\n") && file.flush());
        EXPECT_EQ(read("data/t.txt"), expected + "more\r\n");
        std::filesystem::remove(path("link.txt"));
    }

    const std::string name = write("t.txt", "old\r\n");
    ASSERT_EQ(link(name.c_str(), path("second.txt").c_str()), 0);
    TextFile file;
    ASSERT_TRUE(file.open(name.c_str(), TextFile::Mode::readWrite));
    ASSERT_TRUE(file.setAside(true) && file.append("new\n") && file.release());
    EXPECT_EQ(read("second.txt"), "new\r\n");
}

// A run's records that the disk cannot take leave the file as it was, never a part of them, and
// nothing beside it.
TEST_F(TextFileTest, HeldTextsOnAFullDiskLeaveTheFileAsItWas) {
    const std::string old = "old 1\r\nold 2\r\n";
    const std::string line = std::string(99, 'n') + "\n";
    for (bool emptying : {true, false}) {
        std::string name = write("t.txt", old);
        // Files may grow to 100,000 bytes; the records set aside need 200,000.
        EXPECT_EQ(exitOfChildUnderSizeLimit(100000,
                                            [&] {
                                                TextFile file;
                                                if (!file.open(name.c_str(), TextFile::Mode::readWrite) ||
                                                    !file.setAside(emptying))
                                                    return 1;
                                                bool appended = true;
                                                for (int i = 0; i < 2000; ++i)
                                                    appended = file.append(line) && appended;
                                                return !appended && !file.release() && errno == EFBIG ? 0 : 2;
                                            }),
                  0)
            << emptying;
        EXPECT_EQ(read("t.txt"), old) << emptying;
        EXPECT_EQ(entriesIn(folder_.path()), 1u);
    }
}

// On a disk with room for a run's records once but not twice, a text file replaced by a rename
// takes them, and one written in place (a second hard link) is left as it was, emptying or
// keeping: a text written in place gets its room before anything of it changes.
TEST_F(TextFileTest, ADiskWithRoomForTheRecordsOnceLeavesTheOldFileOrTheWholeNewOne) {
    const std::string old = "old 1\r\nold 2\r\n";
    const std::string line = std::string(998, 'n') + "\n";
    constexpr int kLines = 600;                                  // 600 KB of records
    constexpr std::uint64_t kDisk = std::uint64_t{1024} * 1024;  // on a disk of 1 MB
    std::string whole;
    for (int i = 0; i < kLines; ++i)
        whole += std::string(998, 'n') + "\r\n";
    std::filesystem::create_directory(path("disk"));
    struct Case {
        bool hardLinked, emptying;
        bool taken;
    } cases[] = {{false, true, true}, {true, true, false}, {true, false, false}};
    for (const Case& c : cases) {
        const int code = exitOfChildOnASmallDisk(kDisk, path("disk"), [&] {
            const std::string name = write("disk/t.txt", old);
            if (c.hardLinked && link(name.c_str(), path("disk/second.txt").c_str()) != 0)
                return 1;
            TextFile file;
            if (!file.open(name.c_str(), TextFile::Mode::readWrite) || !file.setAside(c.emptying))
                return 2;
            for (int i = 0; i < kLines; ++i)
                if (!file.append(line))
                    return 3;
            const bool released = file.release();
            const std::string now = read("disk/t.txt");
            if (released != c.taken)
                return 4;
            return now == (c.taken ? whole : old) ? 0 : 5;
        });
        if (code == kNoSmallDisk)
            GTEST_SKIP() << "no small disk can be mounted here";
        EXPECT_EQ(code, 0) << "hard link " << c.hardLinked << ", emptying " << c.emptying
                           << " (4: taken or refused wrongly, 5: the file is neither the old one nor the new)";
    }
}

// Killed while its records are set aside, or after they went in, the program leaves the old file or the
// whole new one, and nothing beside it.
TEST_F(TextFileTest, AKillLeavesTheOldFileOrTheWholeNewOne) {
    const std::string old = "old 1\r\nold 2\r\n";
    const std::string line = std::string(999, 'n') + "\n";
    constexpr std::uint32_t kLines = 300;
    std::string whole;
    for (std::uint32_t i = 0; i < kLines; ++i)
        whole += std::string(999, 'n') + "\r\n";
    for (std::uint32_t killedAfter : {1u, 150u, kLines, kLines + 1}) {
        std::string name = write("t.txt", old);
        const KilledChild killed = killAfterReports(
            [&](int report) {
                TextFile file;
                if (!file.open(name.c_str(), TextFile::Mode::readWrite) || !file.setAside(true))
                    return;
                for (std::uint32_t i = 1; i <= kLines; ++i) {
                    file.append(line);
                    if (::write(report, &i, sizeof i) != sizeof i)
                        return;
                }
                const std::uint32_t done = file.release() ? kLines + 1 : 0;
                if (::write(report, &done, sizeof done) != sizeof done)
                    return;
                pause();
            },
            killedAfter, 0);
        ASSERT_TRUE(killed.wasRunning);
        const std::string now = read("t.txt");
        EXPECT_TRUE(now == old || now == whole) << "killed after report " << killed.lastReport;
        if (killed.lastReport > kLines) {
            EXPECT_EQ(now, whole);
        }
        // The new content is named beside the file just before its rename: a kill between the two
        // leaves that whole copy beside the old file, and nothing else is ever left.
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
            const std::string entryName = entry.path().filename().string();
            if (entryName == "t.txt")
                continue;
            EXPECT_EQ(entryName.rfind(".t.txt.new-", 0), 0u) << entryName;
            EXPECT_EQ(now, old) << entryName;
            EXPECT_EQ(read(entryName), whole) << entryName;
            std::filesystem::remove(entry.path());
        }
    }
}

TEST_F(TextFileTest, OpeningModes) {
    TextFile file;
    EXPECT_FALSE(file.open(path("missing").c_str(), TextFile::Mode::readOnly));
    EXPECT_FALSE(std::filesystem::exists(path("missing")));
    ASSERT_TRUE(file.open(path("created").c_str(), TextFile::Mode::readWrite));
    EXPECT_TRUE(std::filesystem::exists(path("created")));
    write("kept", "x\r\n");
    ASSERT_TRUE(file.open(path("kept").c_str(), TextFile::Mode::readWrite));
    EXPECT_EQ(read("kept"), "x\r\n");
    ASSERT_TRUE(file.open(path("kept").c_str(), TextFile::Mode::emptied));
    EXPECT_EQ(read("kept"), "");
    std::string tooLong = path(std::string(kPathBufferSize, 'n'));
    EXPECT_FALSE(file.open(tooLong.c_str(), TextFile::Mode::readWrite));
    EXPECT_FALSE(file.isOpen());
}

TEST_F(TextFileTest, FailedAppendLeavesTheFileAsItWas) {
    std::string name = write("t.txt", "old\r\n");
    TextFile file;
    ASSERT_TRUE(file.open(name.c_str(), TextFile::Mode::readOnly));
    EXPECT_FALSE(file.append("new\n"));
    EXPECT_EQ(read("t.txt"), "old\r\n");
}

}  // namespace
