#include "quillmox/ascii/text_file.h"

#include "tests/platform/child_process.h"
#include "tests/quillmox/ascii/ascii_test_support.h"

#include <vector>

namespace {

using TextFileTest = AsciiTest;

std::vector<std::string> linesOf(TextFile& file) {
    std::vector<std::string> lines;
    std::string line;
    file.rewind();
    while (file.readLine(line)) lines.push_back(line);
    return lines;
}

TEST_F(TextFileTest, ReadsLinesAsTextMode) {
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},  // lone LF ends a line; a last line without a line end counts
        {"a\rb\r\n", {"ab"}},  // every CR is dropped
        {"\r\n\r\n", {"", ""}},
        {"a\r\n\x1a" "b\r\n", {"a"}},  // Ctrl-Z ends the file
        {"a\x1a", {"a"}},
        {std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
        {std::string(100000, 'x') + "\r\ny", {std::string(100000, 'x'), "y"}},  // no line is split
    };
    for (const Case& c : cases) {
        TextFile file;
        ASSERT_TRUE(file.open(write("t.txt", c.bytes).c_str(), TextFile::Mode::readOnly));
        EXPECT_EQ(linesOf(file), c.lines) << c.bytes.substr(0, 20);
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
        {"old\r", "old\r\r\nnew\r\n"},
        {"old\r\n\x1a", "old\r\nnew\r\n"},  // what follows a Ctrl-Z is dropped
        {"old\r\n\x1a" "junk junk", "old\r\nnew\r\n"},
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
    EXPECT_EQ(exitOfChildUnderSizeLimit(16, [&] {
                  TextFile file;
                  return file.open(name.c_str(), TextFile::Mode::readWrite) &&
                                 file.append(std::string(40, 'x') + "\n") && !file.flush() && errno == EFBIG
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
        {"old\r\n\x1a" "junk", false, "old\r\nnew\r\n"},
        {"old", true, "new\r\n"},
    };
    for (const Case& c : cases) {
        std::string name = write("t.txt", c.before);
        TextFile file;
        ASSERT_TRUE(file.open(name.c_str(), TextFile::Mode::readWrite));
        ASSERT_TRUE(file.hold(c.emptying));
        ASSERT_TRUE(file.append("new\n"));
        ASSERT_TRUE(file.flush());
        EXPECT_EQ(read("t.txt"), c.before) << "held";
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1) << "held nowhere in sight";
        ASSERT_TRUE(file.release());
        EXPECT_EQ(read("t.txt"), c.after) << c.before;
    }
    // Dropped, they leave the file as it was, and what comes later goes after its text.
    std::string name = write("t.txt", "old");
    TextFile file;
    ASSERT_TRUE(file.open(name.c_str(), TextFile::Mode::readWrite));
    ASSERT_TRUE(file.hold(true));
    ASSERT_TRUE(file.append("gone\n"));
    file.drop();
    EXPECT_EQ(read("t.txt"), "old");
    ASSERT_TRUE(file.append("new\n") && file.flush());
    EXPECT_EQ(read("t.txt"), "old\r\nnew\r\n");
}

TEST_F(TextFileTest, HeldTextsTheFileCannotTakeLeaveNoneOfThem) {
    std::string name = write("t.txt", "old\r\n");
    // Files may grow to 16 bytes: the 12 held bytes fit aside, not after the file's 5.
    EXPECT_EQ(exitOfChildUnderSizeLimit(16, [&] {
                  TextFile file;
                  return file.open(name.c_str(), TextFile::Mode::readWrite) && file.hold(false) &&
                                 file.append("0123456789\n") && !file.release() && errno == EFBIG
                             ? 0
                             : 1;
              }),
              0);
    EXPECT_EQ(read("t.txt"), "old\r\n");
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
