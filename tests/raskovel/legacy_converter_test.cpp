// The conversion of legacy data sets built by the tests, checked byte for byte, with the messages
// the user sees.
#include "common/messages.h"
#include "platform/resources/resources.h"
#include "platform/ui/script/script_session.h"
#include "raskovel/legacy_converter.h"
#include "resources/raskovel/raskovel_resources.h"
#include "tests/raskovel/legacy_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/file_contents.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

// Expected file images are built with this: a four-byte header first, then the converted records
// in the order they stand in the field file.
Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Builds the transcript line of one box answered with OK. The text goes in as it is, but the
// transcript doubles backslashes, so a caller must pass each one already doubled.
std::string message(const std::string& text, const char* style = "0x2030") {
    return std::string("message ") + style + " \"Fernwick For Windows!\" \"" + text + "\" -> OK";
}

// Each test gets its own scratch folder, writes the two legacy files there, runs convert() and
// then compares the messages and the structure files left on disk.
class LegacyConverterTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerResources(raskovelResources());
        programInstance = 1;
        base_ = folder_.file("SALES");
    }

    // The two files differ from base_ only in their extension. A test that changes base_ must do
    // so before this call, or the converter looks elsewhere.
    void writeDataSet(const Bytes& dictionary, const Bytes& fields) {
        writeFile(base_ + ".DD1", dictionary);
        writeFile(base_ + ".DD2", fields);
    }

    // Runs one conversion, answering every message box; the message lines of the transcript.
    std::vector<std::string> convert(int answers = 0) {
        // One scripted answer is queued for each box the caller expects, so the argument of
        // convert() should match the number of messages the test compares.
        std::string script;
        for (int i = 0; i < answers; ++i) {
            script += "answer OK\n";
        }
        startScriptSession(script, "raskovel");
        LegacyConverter::convert(base_, 0);
        // The transcript is taken while the session is still open and is only filtered after it
        // has ended.
        std::istringstream transcript(takeTranscript());
        endScriptSession();
        std::vector<std::string> messages;
        for (std::string line; std::getline(transcript, line);) {
            // Only lines that begin with "message " count. They stay in the order shown, so the
            // tests also check the order of the messages.
            if (line.rfind("message ", 0) == 0) {
                messages.push_back(line);
            }
        }
        return messages;
    }

    // Names are relative to the scratch folder and include subfolders, as in "SUB/B.N5X". A
    // structure file written in the wrong place under that folder therefore shows up too.
    std::vector<std::string> structureFiles() const {
        std::vector<std::string> names;
        for (const std::string& name : filesIn(folder_.path())) {
            // The length test comes first because the subtraction would wrap around for a name
            // shorter than four characters.
            if (name.size() > 4 && name.substr(name.size() - 4) == ".N5X") {
                names.push_back(name);
            }
        }
        return names;
    }

    ScratchFolder folder_;
    // Full path of the data set without an extension. Structure files are expected relative to its
    // folder.
    std::string base_;
};

// The first value is the number of the dictionary entry the record belongs to, counted from 1.
const LegacyRecord kName{1, "NAME", "Customer name", 'C', "X(20)"};
// Both texts end in blanks, so the tests that use this record also pass through the trimming.
const LegacyRecord kCity{1, "CITY  ", "City   ", 'C', "X(15)"};
const LegacyRecord kNote{2, "NOTE", "Notes", 'M', "X(10)"};

TEST_F(LegacyConverterTest, EachEntryGetsItsHeaderAndItsRecordsInOrder) {
    // The records of the two entries are interleaved as 1, 2, 1. A.N5X must collect the first and
    // third in that order, with B's record left out.
    writeDataSet(dictionaryBytes({{"A.DAT", 0x1234}, {"B.DAT", -2}}), fieldFileBytes({kName, kNote, kCity}));
    EXPECT_TRUE(convert().empty());

    const Bytes a = readFileBytes(folder_.file("A.N5X"));
    // A header of 4 bytes and two records of 128 make 260.
    EXPECT_EQ(a.size(), 260u);
    EXPECT_EQ(a, join({headerBytes(0x1234), convertedBytes(kName), convertedBytes(kCity)}));
    EXPECT_EQ(readFileBytes(folder_.file("B.N5X")), join({headerBytes(-2), convertedBytes(kNote)}));
    // The header is the sign-extended word, little-endian.
    EXPECT_EQ(headerBytes(-2), (Bytes{0xFE, 0xFF, 0xFF, 0xFF}));
}

TEST_F(LegacyConverterTest, LegacyFilesAreFoundWhateverTheirLetterCase) {
    // On a case-sensitive file system these names differ from the .DD1 and .DD2 that the other
    // tests write. The structure file still gets its upper-case extension.
    writeFile(base_ + ".dd1", dictionaryBytes({{"A.DAT", 8}}));
    writeFile(base_ + ".Dd2", fieldFileBytes({kName}));
    EXPECT_TRUE(convert().empty());
    EXPECT_EQ(readFileBytes(folder_.file("A.N5X")), join({headerBytes(8), convertedBytes(kName)}));
}

TEST_F(LegacyConverterTest, ConvertedRecordBytesAreExact) {
    // Blanks only becomes empty, two trailing blanks go, a memo's picture becomes "4X".
    const LegacyRecord memo{1, "   ", "AB  ", 'M', "X(10)"};
    writeDataSet(dictionaryBytes({{"A.DAT", 7}}), fieldFileBytes({memo}));
    convert();

    // Bytes that none of the following lines set must come out still holding the filler: the
    // conversion works inside the texts and leaves the rest of the record alone.
    Bytes expected(128, kFiller);
    expected[0] = 1;
    // A legacy text is a length byte followed by its characters. The conversion moves the
    // characters down over the length byte, ends them with a zero and turns trailing blanks into
    // zeros. For three blanks that makes bytes 1 to 4 all zero.
    expected[1] = 0, expected[2] = 0, expected[3] = 0, expected[4] = 0;  // "   " gone, up to its last blank
    // The length byte 4 stood at 22 and "AB  " at 23 to 26. Moved down, A and B land on 22 and 23,
    // the two blanks on 24 and 25 become zero, and 26 takes the end mark.
    expected[22] = 'A', expected[23] = 'B', expected[24] = 0, expected[25] = 0, expected[26] = 0;
    expected[46] = 'M';
    // The moved picture is X ( 1 0 ) and a zero. Writing "4X" with its own zero replaces just the
    // first three bytes, so "0)" remains behind the new end.
    const char picture[] = {'4', 'X', 0, '0', ')', 0};  // "X(10)" converted, then "4X" over its start
    std::copy(picture, picture + 6, expected.begin() + 47);
    EXPECT_EQ(readFileBytes(folder_.file("A.N5X")), join({headerBytes(7), expected}));
}

TEST_F(LegacyConverterTest, AnEntryWithoutRecordsHoldsOnlyItsHeader) {
    // The file is created for the entry, not for its first record, so an entry that no record
    // names still leaves a file of four bytes.
    writeDataSet(dictionaryBytes({{"A.DAT", 1}, {"EMPTY.DAT", 9}}), fieldFileBytes({kName}));
    convert();
    EXPECT_EQ(readFileBytes(folder_.file("EMPTY.N5X")), headerBytes(9));
}

TEST_F(LegacyConverterTest, OnlyWholeRecordsAreConverted) {
    Bytes fields = fieldFileBytes({kName, kCity});
    fields.resize(300, 0x01);  // 44 bytes of a third record: ignored
    writeDataSet(dictionaryBytes({{"A.DAT", 3}}), fields);
    convert();
    EXPECT_EQ(readFileBytes(folder_.file("A.N5X")),
              join({headerBytes(3), convertedBytes(kName), convertedBytes(kCity)}));

    Bytes partial = recordBytes(kNote);  // entry 2, but only 100 bytes: no record at all
    partial.resize(100);
    // The incomplete record is dropped silently: it raises no message and does not count among the
    // skipped records.
    writeDataSet(dictionaryBytes({{"A.DAT", 3}, {"B.DAT", 4}}), partial);
    EXPECT_TRUE(convert().empty());
    EXPECT_EQ(readFileBytes(folder_.file("A.N5X")), headerBytes(3));
    EXPECT_EQ(readFileBytes(folder_.file("B.N5X")), headerBytes(4));
}

TEST_F(LegacyConverterTest, StructureFileNamesComeFromTheEntryNames) {
    // The name is cut to eight characters before the new extension, so CUSTOMERS gives CUSTOMER. A
    // drive letter and leading blanks are dropped, and a name without an extension gets one.
    writeDataSet(dictionaryBytes({{"CUSTOMERS.DAT", 1}, {"C:ORDERS.DAT", 2}, {"  LINES", 3}}), fieldFileBytes({}));
    convert();
    EXPECT_EQ(structureFiles(), (std::vector<std::string>{"CUSTOMER.N5X", "LINES.N5X", "ORDERS.N5X"}));
}

TEST_F(LegacyConverterTest, ASecondConversionGivesTheSameFiles) {
    writeDataSet(dictionaryBytes({{"A.DAT", 5}, {"B.DAT", 6}}), fieldFileBytes({kName, kNote, kCity}));
    writeFile(folder_.file("A.N5X"), Bytes(2000, 0x55));  // an older, longer file is replaced whole
    convert();
    const Bytes a = readFileBytes(folder_.file("A.N5X"));
    const Bytes b = readFileBytes(folder_.file("B.N5X"));
    // This run meets the files of the first one. They must be replaced, not taken for the file of
    // an earlier entry, which is a check within one run only.
    convert();
    EXPECT_EQ(readFileBytes(folder_.file("A.N5X")), a);
    EXPECT_EQ(readFileBytes(folder_.file("B.N5X")), b);
    EXPECT_EQ(a.size(), 260u);
}

TEST_F(LegacyConverterTest, StructureFilesGoToTheDataSetsFolderNotTheCurrentOne) {
    std::filesystem::create_directory(folder_.file("SUB"));
    // Backslashes separate folders, and a path after a drive letter is taken from the data set's
    // folder when it does not start with a backslash. SUB is made beforehand because the converter
    // creates no folders.
    writeDataSet(dictionaryBytes({{"A.DAT", 1}, {"SUB\\B.DAT", 2}, {"C:SUB\\C.DAT", 3}}), fieldFileBytes({kName}));
    convert();
    EXPECT_EQ(structureFiles(), (std::vector<std::string>{"A.N5X", "SUB/B.N5X", "SUB/C.N5X"}));
}

TEST_F(LegacyConverterTest, EntriesOutsideTheFolderAreRefusedAndTheOthersConverted) {
    std::filesystem::create_directory(folder_.file("IN"));
    // The data set lies one level down, so a file written through "..\\" would still land in the
    // scratch folder, where structureFiles() sees it.
    base_ = folder_.file("IN/SALES");
    writeDataSet(
        dictionaryBytes(
            {{"..\\OUT.DAT", 1}, {"\\ROOT.DAT", 2}, {"C:\\ROOT2.DAT", 3}, {"A.DAT", 4}, {"X\\..\\..\\UP.DAT", 5}}),
        fieldFileBytes({{1, "F", "", 'C', ""}, {4, "G", "", 'C', ""}}));
    // Four of the five entries are refused. The last one starts inside the folder, but its second
    // ".." climbs out, so the path has to be judged as a whole.
    const auto messages = convert(4);
    const std::string outside = "names a file outside the data set's folder; its structure file is not written.";
    EXPECT_EQ(messages, (std::vector<std::string>{
                            message("The entry ..\\\\OUT.DAT " + outside),
                            message("The entry \\\\ROOT.DAT " + outside),
                            message("The entry C:\\\\ROOT2.DAT " + outside),
                            message("The entry X\\\\..\\\\..\\\\UP.DAT " + outside),
                        }));
    EXPECT_EQ(structureFiles(), (std::vector<std::string>{"IN/A.N5X"}));
    // Refused entries keep their numbers: the record for entry 4 still reaches A.DAT. The record
    // of refused entry 1 is dropped without being reported as one that names no entry.
    EXPECT_EQ(readFileBytes(folder_.file("IN/A.N5X")), join({headerBytes(4), convertedBytes({4, "G", "", 'C', ""})}));
}

TEST_F(LegacyConverterTest, EntriesSharingAStructureFileDoNotOverwriteEachOther) {
    // Both names are cut to CUSTOMER, so the earlier entry gets the file. The record of the second
    // must not be added to it.
    writeDataSet(dictionaryBytes({{"CUSTOMERS1.DAT", 1}, {"CUSTOMERS2.DAT", 2}}),
                 fieldFileBytes({{1, "ONE", "", 'C', ""}, {2, "TWO", "", 'C', ""}}));
    EXPECT_EQ(convert(1), (std::vector<std::string>{message(
                              "The entry CUSTOMERS2.DAT has the same structure file as an earlier entry; its structure "
                              "file is not written.")}));
    EXPECT_EQ(readFileBytes(folder_.file("CUSTOMER.N5X")),
              join({headerBytes(1), convertedBytes({1, "ONE", "", 'C', ""})}));
}

TEST_F(LegacyConverterTest, RecordsOfNoEntryAreSkippedAndCountedOnce) {
    writeDataSet(dictionaryBytes({{"A.DAT", 1}, {"B.DAT", 2}}),
                 fieldFileBytes({{0, "ZERO", "", 'C', ""}, kName, {3, "THREE", "", 'C', ""}, {200, "", "", 'C', ""}}));
    // With two entries only 1 and 2 are valid, so 0, 3 and 200 are skipped. They share one message
    // that gives their number.
    EXPECT_EQ(convert(1),
              (std::vector<std::string>{message("3 field records name no entry of the dictionary and were skipped.")}));
    EXPECT_EQ(readFileBytes(folder_.file("A.N5X")), join({headerBytes(1), convertedBytes(kName)}));
    EXPECT_EQ(readFileBytes(folder_.file("B.N5X")), headerBytes(2));

    writeDataSet(dictionaryBytes({}), fieldFileBytes({kName}));  // no entries: every record is skipped
    // A single record has its own wording, "names" and "was" in place of "name" and "were".
    EXPECT_EQ(convert(1),
              (std::vector<std::string>{message("1 field record names no entry of the dictionary and was skipped.")}));
}

TEST_F(LegacyConverterTest, LengthBytesBeyondTheirFieldStayInsideIt) {
    Bytes record = recordBytes({1, "ABCDEFGHIJKLMNOPQRST", "SECOND", 'C', "PIC"});
    // The field covers bytes 1 to 21: one length byte and 20 characters. Taking 100 at its word
    // would move bytes of the following fields as well.
    record[1] = 100;    // claims more than the 20 characters the field holds
    record[22] = 0x90;  // 128 or more: the empty text
    Bytes dictionary = dictionaryBytes({{"ABCDEFGH.DAT", 1}});
    // The two bytes taken beyond the twelve of "ABCDEFGH.DAT" do not matter, since everything from
    // the extension on is replaced.
    dictionary[40] = 60;  // a name claiming 60 characters: its 14 are taken
    writeDataSet(dictionary, record);
    convert();

    // Starting from the altered source record shows what must stay: the characters of "SECOND"
    // remain behind the zero written at byte 22.
    Bytes expected = record;
    const std::string first = "ABCDEFGHIJKLMNOPQRST";
    std::copy(first.begin(), first.end(), expected.begin() + 1);
    expected[21] = 0;  // the field's last byte ends the text; secondText's length byte is untouched
    expected[22] = 0;
    const std::string picture = "PIC";
    std::copy(picture.begin(), picture.end(), expected.begin() + 47);
    // "PIC" stood at 48 to 50 behind its length byte. Moved down it fills 47 to 49, and the end
    // mark replaces the old last letter.
    expected[50] = 0;
    EXPECT_EQ(readFileBytes(folder_.file("ABCDEFGH.N5X")), join({headerBytes(1), expected}));
}

// One data set the converter must refuse. The label in "what" also becomes part of the test's
// name, so it must be unique and made of letters and digits.
struct RefusedDataSet {
    const char* what;
    Bytes dictionary;
    Bytes fields;
    std::string text;  // with $D for the dictionary's name, $F for the field file's
};

// GoogleTest finds this by the type's namespace and prints the label. Without it a failure would
// print the fields themselves, with up to 64 KB of bytes.
void PrintTo(const RefusedDataSet& dataSet, std::ostream* out) { *out << dataSet.what; }

class RefusedDataSetTest : public LegacyConverterTest, public ::testing::WithParamInterface<RefusedDataSet> {};

// Overwrites only the count, low byte first, and leaves the entries as they are, so that the count
// and the contents can disagree. A count of -1 becomes FF FF.
Bytes withCount(Bytes dictionary, std::int16_t count) {
    dictionary[0] = static_cast<std::uint8_t>(count & 0xff);
    dictionary[1] = static_cast<std::uint8_t>((count >> 8) & 0xff);
    return dictionary;
}

const Bytes kTwoEntries = dictionaryBytes({{"A.DAT", 1}, {"B.DAT", 2}});
// Must stay below kName, which it reads: such objects are initialised in the order of their
// definition within a source file.
const Bytes kFields = fieldFileBytes({kName});

// The dictionary with count 17 carries sixteen entries and expects the message about the count. An
// empty one has no count to judge and is reported as too short.
INSTANTIATE_TEST_SUITE_P(
    OutOfFormat, RefusedDataSetTest,
    ::testing::Values(
        RefusedDataSet{"count17", withCount(dictionaryBytes(std::vector<LegacyEntry>(16, {"A.DAT", 1})), 17), kFields,
                       "$D is not a legacy dictionary: its entry count is not between 0 and 16."},
        RefusedDataSet{"countNegative", withCount(kTwoEntries, -1), kFields,
                       "$D is not a legacy dictionary: its entry count is not between 0 and 16."},
        RefusedDataSet{"shorterThanItsEntries", Bytes(kTwoEntries.begin(), kTwoEntries.end() - 1), kFields,
                       "$D is not a legacy dictionary: it ends before the names of its entries."},
        RefusedDataSet{"emptyDictionary", Bytes{}, kFields,
                       "$D is not a legacy dictionary: it ends before the names of its entries."},
        RefusedDataSet{"dictionaryTooLong",
                       [] {
                           // The entries themselves stay valid, so the length is the only reason
                           // for refusal. 65,536 is the smallest length the message covers.
                           Bytes d = kTwoEntries;
                           d.resize(65536);
                           return d;
                       }(),
                       kFields, "$D is not a legacy file: it holds 65,536 bytes or more."},
        RefusedDataSet{"fieldFileTooLong", kTwoEntries, Bytes(65536 + 128, 1),
                       "$F is not a legacy file: it holds 65,536 bytes or more."}),
    [](const ::testing::TestParamInfo<RefusedDataSet>& instance) { return std::string(instance.param.what); });

TEST_P(RefusedDataSetTest, IsRefusedBeforeAnythingIsWritten) {
    writeDataSet(GetParam().dictionary, GetParam().fields);
    std::string text = GetParam().text;
    if (text.rfind("$D", 0) == 0) {
        text.replace(0, 2, base_ + ".DD1");
    } else {
        // A text that does not start with $D is taken to start with $F, and its first two
        // characters are replaced unchecked. A new case must begin with one of the two.
        text.replace(0, 2, base_ + ".DD2");
    }
    EXPECT_EQ(convert(1), (std::vector<std::string>{message(text)}));
    EXPECT_TRUE(structureFiles().empty());
}

TEST_F(LegacyConverterTest, MissingLegacyFilesAreBothReportedAndNothingIsWritten) {
    // Two boxes show that the second file is looked for even when the first is missing.
    EXPECT_EQ(convert(2),
              (std::vector<std::string>{message("File not found", "0x2000"), message("File not found", "0x2000")}));
    writeFile(base_ + ".DD2", kFields);
    EXPECT_EQ(convert(1), (std::vector<std::string>{message("File not found", "0x2000")}));
    EXPECT_TRUE(structureFiles().empty());
}

TEST_F(LegacyConverterTest, AStructureFileThatCannotBeCreatedLeavesTheOthers) {
    // NOSUCH does not exist and is not created. The failure costs entry 1 its file, but the run
    // goes on and entry 2 still gets its own record.
    writeDataSet(dictionaryBytes({{"NOSUCH\\A.DAT", 1}, {"B.DAT", 2}}), fieldFileBytes({kName, kNote}));
    EXPECT_EQ(convert(1), (std::vector<std::string>{message("Path not found", "0x2000")}));
    EXPECT_EQ(structureFiles(), (std::vector<std::string>{"B.N5X"}));
    EXPECT_EQ(readFileBytes(folder_.file("B.N5X")), join({headerBytes(2), convertedBytes(kNote)}));
}

// Links inside the data set's folder are followed while they stay in it; a folder that is a link
// leading out, and a structure file name that is a link (symbolic, or a second name of a file
// elsewhere), are refused, and what they lead to is left alone.
TEST_F(LegacyConverterTest, LinksOutOfTheFolderAreRefusedAndWhatTheyLeadToIsLeftAlone) {
    namespace fs = std::filesystem;
    fs::create_directories(folder_.file("IN/SUB"));
    fs::create_directory(folder_.file("OUTSIDE"));
    // A relative link target is resolved from the folder holding the link, so this leads from IN
    // to the OUTSIDE folder beside it.
    fs::create_directory_symlink("../OUTSIDE", folder_.file("IN/AWAY"));
    fs::create_directory_symlink("SUB", folder_.file("IN/INNER"));
    writeFile(folder_.file("VICTIM"), "kept");
    fs::create_symlink(folder_.file("VICTIM"), folder_.file("IN/B.N5X"));
    writeFile(folder_.file("OTHER"), "kept");
    // A hard link is no link by its path: the name resolves to itself inside IN. Comparing
    // resolved paths would not find it, and writing to it would change OTHER.
    fs::create_hard_link(folder_.file("OTHER"), folder_.file("IN/D.N5X"));
    base_ = folder_.file("IN/SALES");
    writeDataSet(
        dictionaryBytes({{"AWAY\\A.DAT", 1}, {"B.DAT", 2}, {"INNER\\C.DAT", 3}, {"D.DAT", 4}}),
        fieldFileBytes({{1, "F", "", 'C', ""}, {2, "G", "", 'C', ""}, {3, "H", "", 'C', ""}, {4, "I", "", 'C', ""}}));
    // Three boxes come in entry order. INNER leads to a folder inside IN, so its entry raises
    // none.
    EXPECT_EQ(convert(3),
              (std::vector<std::string>{
                  message("The entry AWAY\\\\A.DAT names a file outside the data set's folder; its structure file is "
                          "not written."),
                  message("The entry B.DAT names a link in place of its structure file; its structure file is not "
                          "written."),
                  message("The entry D.DAT names a link in place of its structure file; its structure file is not "
                          "written."),
              }));
    EXPECT_TRUE(fs::is_empty(folder_.file("OUTSIDE")));
    EXPECT_EQ(readFileBytes(folder_.file("VICTIM")), (Bytes{'k', 'e', 'p', 't'}));
    EXPECT_EQ(readFileBytes(folder_.file("OTHER")), (Bytes{'k', 'e', 'p', 't'}));
    // Read under the real folder name, which proves that the link was followed and not replaced.
    EXPECT_EQ(readFileBytes(folder_.file("IN/SUB/C.N5X")),
              join({headerBytes(3), convertedBytes({3, "H", "", 'C', ""})}));
}

// Each structure file the disk cannot take is named, the second as well as the first.
TEST_F(LegacyConverterTest, EveryStructureFileTheDiskCannotTakeIsNamed) {
    // Each complete file would take 132 bytes, 4 for the header and 128 for its one record.
    writeDataSet(dictionaryBytes({{"A.DAT", 1}, {"B.DAT", 2}}), fieldFileBytes({kName, kNote}));
    const std::string incomplete = "; the structure file is incomplete.";
    const std::vector<std::string> expected = {message("Cannot write " + folder_.file("A.N5X") + incomplete),
                                               message("Cannot write " + folder_.file("B.N5X") + incomplete)};
    // Files may grow to 100 bytes: each header fits, no record does.
    EXPECT_EQ(exitOfChildUnderSizeLimit(100, [&] { return convert(2) == expected ? 0 : 1; }), 0);
    // The messages are compared inside the child, which reports only by its exit code. The files
    // it left are examined here.
    for (const auto& [name, header] : {std::pair{"A.N5X", headerBytes(1)}, std::pair{"B.N5X", headerBytes(2)}}) {
        const Bytes written = readFileBytes(folder_.file(name));
        EXPECT_EQ(Bytes(written.begin(), written.begin() + 4), header) << name;
        // Part of a record may have been written before the limit was met, so the size is only
        // bounded and not compared exactly.
        EXPECT_LE(written.size(), 100u) << name;
    }
}

TEST_F(LegacyConverterTest, ABasePathTooLongForTheHostIsRefused) {
    // The last part of the path alone is as long as the buffer, so the path cannot fit wherever
    // the scratch folder lies.
    base_ = folder_.file(std::string(kPathBufferSize, 'A'));
    const auto messages = convert(1);
    ASSERT_EQ(messages.size(), 1u);
    // Only the start of the message is checked, leaving open how the overlong name is shown after
    // it.
    EXPECT_NE(messages[0].find("The file name is too long: "), std::string::npos);
}

}  // namespace
