#include "quillmox/ascii/side_files.h"

#include "tests/quillmox/quillmox_test.h"
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {

using SideFilesTest = QuillmoxTest;

TEST(SideFileName, CutsAtTheLastDotOfTheWholeName) {
    struct Case {
        const char* text;
        const char* side;
    } cases[] = {
        {"/data/CUST.TXT", "/data/CUST.asf"},
        {"/data/CUST", "/data/CUST.asf"},
        {"/data.d/CUST", "/data.asf"},
        {"a.b.c", "a.b.asf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sideFileName(c.text, kStructureFileExtension), c.side) << c.text;
    EXPECT_EQ(sideFileName("/data/CUST.TXT", kFormatFileExtension), "/data/CUST.asd");
}

TEST(StructureLine, SplitsIntoThreeCutWords) {
    struct Case {
        std::string line;
        std::string name, lengthWord, typeWord;
    } cases[] = {
        {"NAME 10 CHAR", "NAME", "10", "CHAR"},
        {"  NAME\t10   CHAR extra words", "NAME", "10", "CHAR"},
        {"NAME 10", "NAME", "10", ""},
        {"NAME", "NAME", "", ""},
        {"", "", "", ""},
        {std::string(195, 'N') + " 10 CHAR", std::string(99, 'N'), "10", ""},  // the line is looked at up to 199
        {std::string(98, 'N') + " 10 CHAR", std::string(98, 'N'), "10", "CHAR"},
        {"N " + std::string(30, '1') + " " + std::string(40, 'T'), "N", std::string(19, '1'), std::string(29, 'T')},
    };
    for (const Case& c : cases) {
        StructureLine line = parseStructureLine(c.line);
        EXPECT_EQ(line.name, c.name) << c.line;
        EXPECT_EQ(line.lengthWord, c.lengthWord) << c.line;
        EXPECT_EQ(line.typeWord, c.typeWord) << c.line;
    }
}

TEST(StructureLine, LengthsAndTypes) {
    struct LengthCase {
        const char* word;
        std::uint16_t length;
    } lengths[] = {{"10", 10}, {"", 0},          {"abc", 0},   {"12abc", 12},
                   {"-5", 0},  {"65535", 65535}, {"65536", 0}, {"9999999999999999999", 0},
                   {" 4", 4},  {"+4", 4},        {" + 4 ", 4}, {"4 ", 4}};
    for (const LengthCase& c : lengths)
        EXPECT_EQ(structureLength(c.word), c.length) << c.word;
    struct TypeCase {
        const char* word;
        FixedFieldType type;
    } types[] = {
        {"C", FixedFieldType::character},         {"char", FixedFieldType::character},
        {"Character", FixedFieldType::character}, {"", FixedFieldType::character},
        {"N", FixedFieldType::numeric},           {"num", FixedFieldType::numeric},
        {"NUMERIC", FixedFieldType::numeric},     {"f", FixedFieldType::numeric},
        {"Float", FixedFieldType::numeric},       {"D", FixedFieldType::date},
        {"date", FixedFieldType::date},           {"l", FixedFieldType::logical},
        {"LOGICAL", FixedFieldType::logical},     {"XCHARX", FixedFieldType::character},   // any other word: CHAR in it
        {"INT", FixedFieldType::numeric},         {"VARCHAR", FixedFieldType::character},  // or a number
        {"INTEGER", FixedFieldType::numeric},     {"varchar", FixedFieldType::numeric},    // CHAR in capitals
    };
    for (const TypeCase& c : types)
        EXPECT_EQ(fixedFieldType(c.word), c.type) << c.word;
}

TEST_F(SideFilesTest, StructureFileWrittenOverALongerOneAndReadBack) {
    std::string text = path("CUST.TXT");
    write("CUST.asf", "A 1 CHAR\r\nB 2 CHAR\r\nC 3 CHAR\r\nD 4 CHAR\r\nE 5 CHAR\r\n");
    ASSERT_TRUE(writeStructureFile(text.c_str(), {{"NAME", "10", "CHAR"}, {"AMOUNT", "x", "NUM"}}));
    EXPECT_EQ(read("CUST.asf"), "NAME 10 CHAR\r\nAMOUNT 0 NUM\r\n");
    std::vector<StructureLine> lines;
    ASSERT_EQ(readStructureFile(text.c_str(), lines), SideFileStatus::read);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].name, "AMOUNT");
    EXPECT_EQ(lines[1].lengthWord, "0");
    EXPECT_EQ(lines[1].typeWord, "NUM");
}

TEST_F(SideFilesTest, LongStructureLineIsOneLine) {
    std::string text = path("CUST.TXT");
    write("CUST.asf", "A 1 CHAR " + std::string(500, 'x') + "\r\nB 2 NUM\r\n");
    std::vector<StructureLine> lines;
    ASSERT_EQ(readStructureFile(text.c_str(), lines), SideFileStatus::read);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].name, "B");
}

TEST_F(SideFilesTest, ReadersNeverCreateASideFile) {
    std::string text = path("CUST.TXT");
    std::vector<StructureLine> lines;
    FormatChoices choices;
    EXPECT_EQ(readStructureFile(text.c_str(), lines), SideFileStatus::missing);
    EXPECT_EQ(readFormatFile(text.c_str(), choices), SideFileStatus::missing);
    EXPECT_FALSE(std::filesystem::exists(path("CUST.asf")));
    EXPECT_FALSE(std::filesystem::exists(path("CUST.asd")));
    EXPECT_EQ(takeTranscript(), "");
}

TEST_F(SideFilesTest, UnopenableSideFilesShowTheirName) {
    std::string text = path("CUST.TXT");
    std::filesystem::create_directory(path("CUST.asf"));
    script("answer OK\nanswer OK\n");
    std::vector<StructureLine> lines;
    EXPECT_EQ(readStructureFile(text.c_str(), lines), SideFileStatus::unreadable);
    EXPECT_FALSE(writeStructureFile(text.c_str(), {{"A", "1", "CHAR"}}));
    EXPECT_EQ(takeTranscript(), cannotOpenLine(path("CUST.asf")) + cannotOpenLine(path("CUST.asf")));
}

TEST_F(SideFilesTest, StructureFileInAMissingFolderCannotBeWritten) {
    std::string text = path("nowhere/CUST.TXT");
    script("answer OK\nanswer OK\n");
    EXPECT_FALSE(writeStructureFile(text.c_str(), {{"A", "1", "CHAR"}}));
    EXPECT_FALSE(writeFormatFile(text.c_str(), FormatChoices{}));
    EXPECT_EQ(takeTranscript(), cannotOpenLine(path("nowhere/CUST.asf")) + cannotOpenLine(path("nowhere/CUST.asd")));
}

// A structure file rewritten on a full disk keeps its old lines, and the full disk is told of by the
// file's name, where emptying it first would lose the layout the user made.
TEST_F(SideFilesTest, AStructureFileTheDiskCannotTakeKeepsItsOldLines) {
    std::filesystem::create_directory(path("disk"));
    const std::string old = "A 1 CHAR\r\n";
    const int code = exitOfChildOnASmallDisk(std::uint64_t{64} * 1024, path("disk"), [&] {
        write("disk/CUST.asf", old);
        // The rest of the disk is taken.
        const int filler = open(path("disk/filler").c_str(), O_WRONLY | O_CREAT, 0644);
        const std::string block(4096, 'f');
        while (::write(filler, block.data(), block.size()) > 0)
            ;
        close(filler);
        script("answer OK\n");
        const std::vector<StructureLine> lines(1000, StructureLine{"FIELD", "10", "CHAR"});
        if (writeStructureFile(path("disk/CUST.TXT").c_str(), lines))
            return 1;
        if (takeTranscript() != "message 0x2030 \"Fernwick For Windows!\" \"The disk holding " + path("disk/CUST.asf") +
                                    " is full\" -> OK\n")
            return 2;
        return read("disk/CUST.asf") == old ? 0 : 3;
    });
    if (code == kNoSmallDisk)
        GTEST_SKIP() << "no small disk can be mounted here";
    EXPECT_EQ(code, 0) << "1: written, 2: not shown, 3: the old lines lost";
}

TEST_F(SideFilesTest, FormatFileBytes) {
    std::string text = path("CUST.TXT");
    write("CUST.asd", "0,\"and more left over");
    ASSERT_TRUE(writeFormatFile(text.c_str(), {1, '.', 0}));
    EXPECT_EQ(read("CUST.asd"), std::string("1.\0", 3));
    FormatChoices choices{0, ',', '"'};
    ASSERT_EQ(readFormatFile(text.c_str(), choices), SideFileStatus::read);
    EXPECT_EQ(choices.characterFieldsOnly, 1);
    EXPECT_EQ(choices.separator, '.');
    EXPECT_EQ(choices.delimiter, 0);
    ASSERT_TRUE(writeFormatFile(text.c_str(), {0, ',', '"'}));
    EXPECT_EQ(read("CUST.asd"), "0,\"");
    ASSERT_TRUE(writeFormatFile(text.c_str(), {0, '\t', '"', 1, kCodePageUtf8}));
    EXPECT_EQ(read("CUST.asd"), "0\t\"165001");
    ASSERT_EQ(readFormatFile(text.c_str(), choices), SideFileStatus::read);
    EXPECT_EQ(choices.separator, '\t');
    EXPECT_EQ(choices.firstLineNames, 1);
    EXPECT_EQ(choices.codePage, kCodePageUtf8);
    ASSERT_TRUE(writeFormatFile(text.c_str(), {0, ';', '"', 0, kCodePageWindowsAnsi, 1}));
    EXPECT_EQ(read("CUST.asd"), "0;\"01252,");
}

// A side file that holds what would be written is left as it is, the same file (a script's every
// conversion saves its layout); one that holds anything else is replaced.
TEST_F(SideFilesTest, ASideFileThatHoldsItsContentsAlreadyIsNotWrittenAgain) {
    const std::string text = path("CUST.TXT");
    const auto inode = [this](const char* name) {
        struct stat status {};
        EXPECT_EQ(::stat(path(name).c_str(), &status), 0) << name;
        return status.st_ino;
    };
    ASSERT_TRUE(writeFormatFile(text.c_str(), {0, ',', '"', 1, kCodePageUtf8}));
    ASSERT_TRUE(writeStructureFile(text.c_str(), {{"NAME", "10", "CHAR"}}));
    const ino_t format = inode("CUST.asd");
    const ino_t structure = inode("CUST.asf");
    ASSERT_TRUE(writeFormatFile(text.c_str(), {0, ',', '"', 1, kCodePageUtf8}));
    ASSERT_TRUE(writeStructureFile(text.c_str(), {{"NAME", "10", "CHAR"}}));
    EXPECT_EQ(inode("CUST.asd"), format);
    EXPECT_EQ(inode("CUST.asf"), structure);
    ASSERT_TRUE(writeFormatFile(text.c_str(), {0, ';', '"', 1, kCodePageUtf8}));
    EXPECT_NE(inode("CUST.asd"), format);
    EXPECT_EQ(read("CUST.asd"), "0;\"165001");
}

TEST(FormatText, ReadsPastWhiteSpaceAndKeepsWhatIsCutShort) {
    struct Case {
        std::string bytes;
        FormatChoices expected;
    } cases[] = {
        {"1;'", {1, ';', '\''}},
        {" 1 ;\r\n'", {1, ';', '\''}},                 // white space before each item is skipped
        {"1 ,", {1, ',', '"'}},                        // so a blank separator does not come back
        {"1\t,", {1, '\t', ','}},                      // but a Tab right after the number does
        {"0,\"1850", {0, ',', '"', 1, kCodePageDos}},  // the header line and the character set
        {"0,\"065001", {0, ',', '"', 0, kCodePageUtf8}},
        {"0;\"01252,", {0, ';', '"', 0, kCodePageWindowsAnsi, 1}},  // numbers with a decimal comma
        {"0;\"165001 ,", {0, ';', '"', 1, kCodePageUtf8, 1}},
        {"0,\"1437", {0, ',', '"', 1, kCodePageWindowsAnsi}},  // an unknown code page
        {"0,\"x850", {0, ',', '"'}},
        {"17", {1, '7', '"'}},  // the number is one digit: a digit separator stays a separator
        {"", {0, ',', '"'}},
        {"1", {1, ',', '"'}},
        {"0;", {0, ';', '"'}},
        {";'", {0, ';', '\''}},  // no number: the first item is the separator
        {std::string("0,\0", 3), {0, ',', 0}},
    };
    for (const Case& c : cases) {
        FormatChoices choices;
        parseFormatText(c.bytes, choices);
        EXPECT_EQ(choices.characterFieldsOnly, c.expected.characterFieldsOnly) << c.bytes;
        EXPECT_EQ(choices.separator, c.expected.separator) << c.bytes;
        EXPECT_EQ(choices.delimiter, c.expected.delimiter) << c.bytes;
        EXPECT_EQ(choices.firstLineNames, c.expected.firstLineNames) << c.bytes;
        EXPECT_EQ(choices.codePage, c.expected.codePage) << c.bytes;
        EXPECT_EQ(choices.decimalComma, c.expected.decimalComma) << c.bytes;
    }
}

}  // namespace
