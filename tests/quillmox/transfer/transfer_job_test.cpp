// The job: opening the sides, the structure an empty output receives, and the links.
#include "tests/quillmox/transfer/transfer_fixture.h"

#include <filesystem>

namespace {

// Checks what a TransferJob does to its two sides while it is constructed, and how it keeps the
// links added afterwards. An output that does not exist yet takes its structure from the input
// before the constructor returns, so many checks need no run. Where values must move, a test adds
// links first and then calls run(). A script session opened before the constructor records what
// opening the sides shows, while run() starts and ends one of its own. Inner blocks destroy the
// job before the files it wrote are read back.
const std::vector<FieldShape> kCustomerFields = {
    {"NAME", kCharacter, 12}, {"AMOUNT", numericType(2), 9, 2}, {"BORN", kFieldDate, 8},
    {"ACTIVE", kLogical, 1},  {"NOTE", kFieldMemo, 10},
};

using JobTest = TransferTest;

TEST_F(JobTest, NewTableReceivesTheInputStructure) {
    makeTable("in.dbf", kCustomerFields, {});
    startScriptSession("");
    TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.dbf").c_str(), kDriver, AsciiOptions{},
                    false);
    EXPECT_EQ(job.output().fieldNames(), (std::vector<std::string>{"NAME", "AMOUNT", "BORN", "ACTIVE", "NOTE"}));
    // Each field keeps its kind, length and decimals.
    for (const FieldShape& shape : kCustomerFields) {
        // fieldAttributes reports on the currently selected field, so both sides must be moved to
        // the same name before their attributes are compared.
        ASSERT_TRUE(job.output().selectField(shape.name));
        FieldAttributes out, in;
        ASSERT_TRUE(job.output().fieldAttributes(out));
        ASSERT_TRUE(job.input().selectField(shape.name));
        ASSERT_TRUE(job.input().fieldAttributes(in));
        EXPECT_EQ(out.type, in.type) << shape.name;
        EXPECT_EQ(out.length, in.length) << shape.name;
        EXPECT_EQ(out.decimals, in.decimals) << shape.name;
    }
    // Creating the output asks the user nothing. The script holds no answers, so even a harmless
    // message would show up here.
    EXPECT_EQ(takeTranscript(), "");
}

// A driver that lacks an export says so once, though the output table is opened again on the header
// it was given.
TEST_F(JobTest, WhatTheOutputsDriverLacksIsToldOnce) {
    makeTable("in.dbf", kCustomerFields, {});
    startScriptSession("answer OK\n");
    {
        // The constructor is all this test needs: it opens the output, writes the header and opens
        // the output again. The one scripted answer covers the single message expected from that.
        TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.fak").c_str(), FAKE_MISSING,
                        AsciiOptions{}, false);
    }
    // The whole transcript is compared, so a second message from the reopening would fail the
    // test, as would one shown while the job is destroyed.
    EXPECT_EQ(takeTranscript(),
              std::string("message 0x2030 \"") + FAKE_MISSING + "\" \"Can't Find Function ReadRecord in DLL\" -> OK\n");
}

TEST_F(JobTest, ANewTableKeepsTheCodePageOfTheTableItIsMadeFrom) {
    // In byte 29 where the format has a byte for it, and in a .cpg file beside the new table when
    // the input has one.
    struct Case {
        char inputMark;   // the input table's language-driver byte
        const char* cpg;  // beside the input, or null
        char outputMark;
    };
    // With no mark and no .cpg file the new table gets 0x03, the same mark as for Windows ANSI.
    // The text 866 turns into mark 0x26, while UTF-8 leaves the byte zero and is carried by the
    // .cpg file alone.
    const Case cases[] = {
        {0x02, nullptr, 0x02}, {0x03, nullptr, 0x03}, {0, "866", 0x26}, {0, "UTF-8", 0}, {0, nullptr, 0x03}};
    for (const Case& c : cases) {
        // Each case must start without the files of the one before. An out.dbf left behind would
        // keep its own header, and the UTF-8 in.cpg of the fourth case would still apply to the
        // fifth, which expects none. Removing a file that does not exist is no error.
        std::filesystem::remove(path("out.dbf"));
        std::filesystem::remove(path("out.dbt"));
        std::filesystem::remove(path("out.cpg"));
        std::filesystem::remove(path("in.cpg"));
        std::filesystem::remove(path("in.dbf"));
        makeTable("in.dbf", {{"NAME", kCharacter, 12}}, {});
        std::string bytes = readFile(path("in.dbf"));
        // The mark is overwritten in the finished file, after makeTable has closed it, so the case
        // does not depend on the mark the driver writes itself.
        bytes[29] = c.inputMark;
        writeFile(path("in.dbf"), bytes);
        if (c.cpg)
            writeFile(path("in.cpg"), c.cpg);
        startScriptSession("");
        {
            TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.dbf").c_str(), kDriver,
                            AsciiOptions{}, false);
        }
        // The cast prints the mark as a number when the check fails; as a char, 0x02 would be an
        // unprintable character.
        EXPECT_EQ(readFile(path("out.dbf"))[29], c.outputMark) << int(c.inputMark);
        // The word none stands for a missing file, which keeps a missing .cpg apart from one that
        // exists but is empty.
        EXPECT_EQ(std::filesystem::exists(path("out.cpg")) ? readFile(path("out.cpg")) : "none",
                  c.cpg ? c.cpg : "none");
        EXPECT_EQ(takeTranscript(), "");
    }
}

TEST_F(JobTest, ValuesTravelInTheOutputTablesCodePageElseInTheInputs) {
    // "Müller" as each code page writes it. A new table made from a text is marked with the text's
    // code page, Windows ANSI for a UTF-8 text.
    const std::string utf8 = "M\xC3\xBCller", ansi = "M\xFCller", dos = "M\x81ller";
    constexpr char kDosMark = 0x02, kAnsiMark = 0x03;
    struct Case {
        const char* input;            // a text file, or a table marked as code page 850
        std::int32_t inputCodePage;   // of a text input
        const char* output;           // made by the job
        std::int32_t outputCodePage;  // of a text output
        std::string written;
        char mark;  // of a table output
    };
    // The letter ü shows the conversion: C3 BC in UTF-8, FC in Windows ANSI, 81 in the DOS page.
    // The first case turns C3 BC into FC, the second keeps 81 and marks the table 0x02, the third
    // turns 81 into FC, and the last reads 81 from a table and writes C3 BC.
    const Case cases[] = {
        {"in.txt", kCodePageUtf8, "out.dbf", 0, ansi, kAnsiMark},
        {"in.txt", kCodePageDos, "out.dbf", 0, dos, kDosMark},
        {"in.txt", kCodePageDos, "out.txt", kCodePageWindowsAnsi, ansi, 0},
        {"in.dbf", 0, "out.txt", kCodePageUtf8, utf8, 0},
    };
    for (const Case& c : cases) {
        // Without this the second case would find the first one's out.dbf, already marked 0x03 and
        // holding a record, and no new table would be made from the DOS text.
        for (const char* name : {"in.txt", "in.dbf", "out.txt", "out.dbf"})
            std::filesystem::remove(path(name));
        AsciiOptions input = delimited(',', '"'), output = delimited(',', '"');
        input.codePage = c.inputCodePage;
        output.codePage = c.outputCodePage;
        const bool fromTable = std::string(c.input) == "in.dbf";
        if (fromTable) {
            makeTable(c.input, {{"NAME", kCharacter, 12}}, {{dos}});
            std::string bytes = readFile(path(c.input));
            // The value was stored as DOS bytes above; only this mark tells the job to read them
            // that way.
            bytes[29] = kDosMark;
            writeFile(path(c.input), bytes);
        } else {
            writeFile(path(c.input), (c.inputCodePage == kCodePageUtf8 ? utf8 : dos) + "\r\n");
        }
        const bool toTable = std::string(c.output) == "out.dbf";
        {
            TransferJob job(path(c.input).c_str(), fromTable ? kDriver : "", input, path(c.output).c_str(),
                            toTable ? kDriver : "", output, false);
            linkSameNames(job);
            EXPECT_TRUE(run(job, "answer OK\n")) << c.input << " to " << c.output;
        }
        const std::string written = readFile(path(c.output));
        // The bytes are searched for because a table surrounds them with its header and padding,
        // and a text may quote them. The three spellings differ right after the M, so none can be
        // found inside another.
        EXPECT_NE(written.find(c.written), std::string::npos) << c.input << " to " << c.output;
        if (toTable) {
            // Only a table has this byte. The text outputs here are shorter than 30 bytes, so
            // index 29 would lie past their end.
            EXPECT_EQ(written[29], c.mark) << c.input << " to " << c.output;
        }
    }
}

TEST_F(JobTest, AnOutputMadeFromTheInputNamesTheFieldEachCameFrom) {
    // The table cuts the long name and makes the two names that differ only in case unique.
    writeFile(path("in.asf"), "CUSTOMERNAME 12 CHAR\r\nNAME 4 CHAR\r\nname 4 CHAR\r\n");
    // The layout cuts this line at 12, 4 and 4 characters: Ada Lovelace, abcd and wxyz, 20 in all.
    writeFile(path("in.txt"), "Ada Lovelaceabcdwxyz\r\n");
    startScriptSession("");
    {
        TransferJob job(path("in.txt").c_str(), "", fixedLength(), path("out.dbf").c_str(), kDriver, AsciiOptions{},
                        false);
        const std::vector<std::string> made = job.output().fieldNames();
        ASSERT_EQ(made.size(), 3u);
        EXPECT_EQ(made[0], "CUSTOMERNA");
        // The sources keep the input's full spelling and case, in the order of the output fields,
        // so entry i belongs to output field i.
        EXPECT_EQ(job.outputFieldSources(), (std::vector<std::string>{"CUSTOMERNAME", "NAME", "name"}));
        // Links are paired by position because linkSameNames would look for CUSTOMERNA in the
        // input, which has only CUSTOMERNAME. The name made for the third field is not fixed here
        // either.
        for (std::size_t i = 0; i < made.size(); ++i)
            job.addLink(job.outputFieldSources()[i].c_str(), made[i].c_str(), LinkKind::InputField);
        EXPECT_TRUE(run(job, "answer OK\n"));
    }
    EXPECT_EQ(tableRows("out.dbf"), (Rows{{"Ada Lovelace", "abcd", "wxyz"}}));
    // An output with a structure of its own names no sources.
    startScriptSession("");
    // The table now exists with the header and record of the first job, so nothing is made from
    // the input this time.
    TransferJob again(path("in.txt").c_str(), "", fixedLength(), path("out.dbf").c_str(), kDriver, AsciiOptions{},
                      false);
    EXPECT_TRUE(again.outputFieldSources().empty());
}

TEST_F(JobTest, ANewTableFromAHeaderLineIsLinkedToTheNamesItCut) {
    writeFile(path("in.txt"), "CUSTOMERNAME,name,NAME\r\nAda Lovelace,x,y\r\n");
    AsciiOptions options = delimited(',', '"');
    options.firstLineNames = 1;
    startScriptSession("");
    {
        TransferJob job(path("in.txt").c_str(), "", options, path("out.dbf").c_str(), kDriver, AsciiOptions{}, false);
        // This must stop the test on a mismatch, since the loop below indexes the sources by the
        // number of output fields.
        ASSERT_EQ(job.outputFieldSources(), (std::vector<std::string>{"CUSTOMERNAME", "name", "NAME"}));
        const std::vector<std::string> made = job.output().fieldNames();
        ASSERT_EQ(made.size(), 3u);
        EXPECT_EQ(made[0], "CUSTOMERNA");
        for (std::size_t i = 0; i < made.size(); ++i)
            job.addLink(job.outputFieldSources()[i].c_str(), made[i].c_str(), LinkKind::InputField);
        EXPECT_TRUE(run(job, "answer OK\n"));
    }
    // One record comes out of two lines: the first line gave only names. The lower-case name comes
    // first here, so x and y would trade places if the two fields were confused.
    EXPECT_EQ(tableRows("out.dbf"), (Rows{{"Ada Lovelace", "x", "y"}}));
}

// A dBASE III table with the character fields NAME and name, of four characters each, as another
// program may write it, holding one record.
std::string tableWithNamesDifferingInCase(const std::string& nameValue, const std::string& otherValue) {
    std::string header(32, '\0');
    header[0] = 0x03;
    header[4] = 1;                // one record
    // The sum is 97, which fits the low byte of this two-byte little-endian count; the high byte
    // stays zero. The final 1 is the carriage return that ends the field descriptors.
    header[8] = 32 + 2 * 32 + 1;  // header length
    // The extra 1 is the deletion flag in front of every record, which makes 9 bytes.
    header[10] = 1 + 4 + 4;       // record length
    for (const char* name : {"NAME", "name"}) {
        std::string field(32, '\0');
        // Both names are exactly four characters, so the replacement leaves the descriptor at 32
        // bytes and the zeros after the name end it.
        field.replace(0, 4, name);
        field[11] = 'C';
        field[16] = 4;
        header += field;
    }
    // The carriage return closes the header and the space marks the record as not deleted. Both
    // values must be exactly four characters to fill the 9-byte record; 1A ends the file.
    return header + "\r " + nameValue + otherValue + "\x1a";
}

TEST_F(JobTest, ATableReachesFieldsWhoseNamesDifferOnlyInCase) {
    // The bytes are written directly because a table made through the driver would have its second
    // name changed to be unique.
    writeFile(path("in.dbf"), tableWithNamesDifferingInCase("abcd", "wxyz"));
    // A text output made from this input keeps both names, and each gets its own field's value.
    startScriptSession("");
    {
        TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.txt").c_str(), "", delimited(',', 0),
                        false);
        EXPECT_EQ(job.output().fieldNames(), (std::vector<std::string>{"NAME", "name"}));
        // Table names match ignoring case, so an exact match has to win over the first one that
        // fits. Otherwise both links would read the first field and the line would be abcd,abcd.
        job.addLink("NAME", "NAME", LinkKind::InputField);
        job.addLink("name", "name", LinkKind::InputField);
        EXPECT_TRUE(run(job, "answer OK\n"));
    }
    EXPECT_EQ(readFile(path("out.txt")), "abcd,wxyz\r\n");
}

TEST_F(JobTest, NewDelimitedTextReceivesTheInputStructure) {
    makeTable("in.dbf", kCustomerFields, {});
    startScriptSession("");
    TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.txt").c_str(), "", delimited(',', '"'),
                    false);
    EXPECT_EQ(job.output().fieldNames(), (std::vector<std::string>{"NAME", "AMOUNT", "BORN", "ACTIVE", "NOTE"}));
    ASSERT_TRUE(job.output().selectField("NAME"));
    FieldAttributes name;
    ASSERT_TRUE(job.output().fieldAttributes(name));
    // Delimited text has no widths of its own, so the length of 12 comes from the input's NAME
    // field.
    EXPECT_EQ(name.type, kCharacter);
    EXPECT_EQ(name.length, 12);
    EXPECT_EQ(readFile(path("out.txt")), "");  // nothing is written before the run
}

TEST_F(JobTest, FixedLengthTextKeepsItsOwnLayout) {
    makeTable("in.dbf", kCustomerFields, {});
    // The .asf file beside the output describes its fields. It takes precedence over the five
    // input fields even though out.txt itself does not exist yet.
    writeFile(path("out.asf"), "CODE 4 CHAR\r\nQTY 3 NUM\r\n");
    startScriptSession("");
    TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.txt").c_str(), "", fixedLength(), false);
    EXPECT_EQ(job.output().fieldNames(), (std::vector<std::string>{"CODE", "QTY"}));
}

TEST_F(JobTest, OutputWithContentsKeepsItsStructure) {
    makeTable("in.dbf", kCustomerFields, {});
    // The table has a header but no records: a structure alone is enough to keep it from being
    // replaced.
    makeTable("out.dbf", {{"OTHER", kCharacter, 5}}, {});
    const std::string before = readFile(path("out.dbf"));
    startScriptSession("");
    {
        TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.dbf").c_str(), kDriver,
                        AsciiOptions{}, false);
        EXPECT_EQ(job.output().fieldNames(), (std::vector<std::string>{"OTHER"}));
    }
    // The comparison follows the job's destruction, so it also covers anything written while
    // closing.
    EXPECT_EQ(readFile(path("out.dbf")), before);
}

TEST_F(JobTest, LinksTakeTheirAttributesAndGoToTheFront) {
    makeTable("in.dbf", kCustomerFields, {});
    startScriptSession("");
    TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.dbf").c_str(), kDriver, AsciiOptions{},
                    false);
    EXPECT_FALSE(job.hasLinks());
    job.addLink("name", "NAME", LinkKind::InputField);  // table names match ignoring case
    job.addLink("System Date();", "BORN", LinkKind::SystemDate);
    job.addLink("System Time();", "AMOUNT", LinkKind::SystemTime);
    job.addLink("", "NOTE", LinkKind::StaticText);
    job.addLink("long constant", "ACTIVE", LinkKind::StaticText);
    ASSERT_TRUE(job.hasLinks());

    std::vector<std::string> order;
    for (const FieldLink& link : job.links())
        order.push_back(link.targetName);
    // Each link is put in front of the earlier ones, so the list runs from the last added to the
    // first.
    EXPECT_EQ(order, (std::vector<std::string>{"ACTIVE", "NOTE", "AMOUNT", "BORN", "NAME"}));

    // Returns a copy, and a default link when no target matches, so that a missing link shows up
    // as failed checks.
    auto find = [&](const char* target) {
        for (const FieldLink& link : job.links())
            if (link.targetName == target)
                return link;
        return FieldLink{};
    };
    FieldLink name = find("NAME");
    EXPECT_EQ(name.source.length, 12);
    EXPECT_EQ(name.source.type, kCharacter);
    EXPECT_EQ(name.target.length, 12);
    FieldLink date = find("BORN");
    // A system value has a fixed source length, 10 for the date and 6 for the time, not the 14
    // characters of the text that names it.
    EXPECT_EQ(date.source.length, 10);
    EXPECT_EQ(date.source.type, kFieldNumeric);
    EXPECT_EQ(date.target.type, kFieldDate);
    EXPECT_EQ(find("AMOUNT").source.length, 6);
    EXPECT_EQ(find("AMOUNT").target.decimals, 2);
    // Static text takes its length from the text itself: 0 for this empty one and 13 for "long
    // constant" below.
    EXPECT_EQ(find("NOTE").source.length, 0);
    EXPECT_EQ(find("NOTE").source.type, 0u);
    EXPECT_EQ(find("ACTIVE").source.length, 13);
}

TEST_F(JobTest, RemovingLinks) {
    makeTable("in.dbf", kCustomerFields, {});
    startScriptSession("");
    TransferJob job(path("in.dbf").c_str(), kDriver, AsciiOptions{}, path("out.dbf").c_str(), kDriver, AsciiOptions{},
                    false);
    job.addLink("NAME", "NAME", LinkKind::InputField);
    job.addLink("abc", "NOTE", LinkKind::StaticText);
    job.addLink("AMOUNT", "AMOUNT", LinkKind::InputField);

    // Source and target are both compared ignoring case. The next two checks fail for different
    // reasons: the first pair is linked but as an input field, and the second joins a text to
    // another link's target.
    EXPECT_TRUE(job.isStaticTextLink("ABC", "note"));
    EXPECT_FALSE(job.isStaticTextLink("NAME", "NAME"));
    EXPECT_FALSE(job.isStaticTextLink("abc", "NAME"));

    // NAME is the source of one link and NOTE the target of another. A link goes only when both
    // match, so all three stay.
    job.removeLink("NAME", "NOTE");  // no such pair
    EXPECT_EQ(job.links().size(), 3u);
    // The link added last stands at the head, so its removal must make NOTE the new front.
    job.removeLink("amount", "AMOUNT");  // the head
    ASSERT_EQ(job.links().size(), 2u);
    EXPECT_EQ(job.links().front().targetName, "NOTE");
    job.removeLink("abc", "NOTE");
    // This is the last link left, and removing it has to leave an empty list.
    job.removeLink("NAME", "NAME");
    EXPECT_FALSE(job.hasLinks());
}

TEST_F(JobTest, SidesThatDidNotOpenOfferNothing) {
    // No driver library of that name: the table says so once and has no fields; the run finds no
    // records.
    startScriptSession("answer OK\n");
    TransferJob job(path("in.dbf").c_str(), "NOSUCH.DLL", AsciiOptions{}, path("out.txt").c_str(), "",
                    delimited(',', '"'), false);
    EXPECT_NE(takeTranscript().find("message"), std::string::npos);
    // A side that failed to open must still answer these calls, with false, an empty name and a
    // count of zero. The output has no fields either, since there was no input structure to take.
    EXPECT_FALSE(job.input().firstField());
    EXPECT_EQ(job.input().fieldName(), "");
    EXPECT_EQ(job.input().recordCount(), 0u);
    EXPECT_FALSE(job.output().firstField());
}

}  // namespace
