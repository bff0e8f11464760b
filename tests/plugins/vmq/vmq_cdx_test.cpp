// The compound index against the files mkcdx makes (tables with structural .cdx files written by
// another xBase driver): their tags read, every page read and written back byte for byte, keys
// computed as that driver computed them, and after records are added, tags emptied or made anew,
// cdxcheck (the same driver's reader) finds every tag right. Without the two programs the tests skip.
#include "plugins/vmq/byte_order.h"
#include "plugins/vmq/cdx_format.h"
#include "plugins/vmq/cdx_page.h"
#include "plugins/vmq/production_index.h"
#include "plugins/vmq/status_text.h"
#include "plugins/vmq/table_header.h"
#include "plugins/vmq/vmq_driver.h"
#include "plugins/vmq/vmq_format.h"
#include "plugins/vmq/vmq_status.h"
#include "quillmox/driver/driver_host.h"
#include "tests/support/file_contents.h"
#include "tests/support/peer_command.h"
#include "tests/support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <unistd.h>

namespace {

using namespace vmq;

// The environment variable wins when it is set and not empty; otherwise the folder fixed at build
// time is used.
std::string toolsFolder() {
    const char* given = std::getenv("FERNWICK_CDX_TOOLS");
    return given != nullptr && *given != 0 ? given : VMQ_CDX_TOOLS;
}

// The folder where mkcdx made its four tables once for every test; "" when it cannot run.
const std::string& madeTables() {
    // Must be declared before the string below, whose initializer uses it. Being static, it keeps
    // the tables until the program ends.
    static const ScratchFolder folder;
    // Runs mkcdx on the first call only. A failure is kept as well, so each later test skips
    // without trying again.
    static const std::string made = [] {
        // Starts as a failure, so a command that never sets it does not count as a success.
        int status = -1;
        runCommand("'" + toolsFolder() + "/mkcdx' '" + folder.path() + "' 2>&1", &status);
        return status == 0 ? folder.path() : std::string();
    }();
    return made;
}

// GTEST_SKIP returns from the function it stands in, so this belongs in the test body itself,
// ahead of the first CdxTable, whose constructor copies from madeTables(). cdxcheck is looked for
// first, and when it is missing mkcdx is not run at all.
#define REQUIRE_MKCDX()                                                                                                \
    if (access((toolsFolder() + "/cdxcheck").c_str(), X_OK) != 0 || madeTables().empty())                              \
    GTEST_SKIP() << "mkcdx and cdxcheck (tables with compound indexes, and their checker) cannot run from '"           \
                 << toolsFolder() << "'; set FERNWICK_CDX_TOOLS to their folder"

// cdxcheck's report of the tables, and whether it found them right.
std::string cdxcheck(const std::string& table, bool& right) {
    int status = -1;
    std::string report = runCommand("'" + toolsFolder() + "/cdxcheck' '" + table + "' 2>&1", &status);
    // Both signs are needed: exit code 0 and a line that reads just OK. The line ends around it
    // keep an OK inside a longer line from counting.
    right = status == 0 && report.find("\nOK\n") != std::string::npos;
    return report;
}

// One of mkcdx's tables copied into a test's folder and opened with its index.
class CdxTable {
public:
    // Copies only; open() must follow before the index or layout is used. An extension mkcdx did
    // not make for this table reads as empty and is passed over. Making another object with the
    // same name in the same folder overwrites the earlier copy with the fresh tables.
    CdxTable(const ScratchFolder& folder, const std::string& name) : name_(name), path_(folder.file(name)) {
        for (const char* extension : {".dbf", ".cdx", ".fpt"}) {
            const std::string made = readFile(madeTables() + "/" + name + extension);
            if (!made.empty())
                writeFile(path_ + extension, made);
        }
    }
    ~CdxTable() { close(); }

    // May be called again at any time: it closes first and reads everything anew from disk. The
    // tests use this after flush() to check what was really written. Returns the index's status, 0
    // when it can be kept; a layout that cannot be read is reported as a test failure instead.
    std::int16_t open() {
        close();
        data_ = ::open((path_ + ".dbf").c_str(), O_RDWR | O_CLOEXEC);
        index_ = ::open((path_ + ".cdx").c_str(), O_RDWR | O_CLOEXEC);
        TableCounts counts;
        EXPECT_EQ(readLayout(data_, layout_, counts), 0);
        // The count as the header gives it; append() and emptyAll() keep it in step from here on.
        count_ = counts.present;
        index_object_ = std::make_unique<ProductionIndex>();
        return index_object_->open(index_, name_ + ".cdx", layout_, name_);
    }
    void close() {
        // The index object goes first, while the descriptor it was opened on is still open.
        index_object_.reset();
        for (int* file : {&data_, &index_})
            if (*file >= 0)
                ::close(*file);
        // Marks both as closed, so that the destructor after an explicit close() does not close
        // them twice.
        data_ = index_ = -1;
    }

    // Valid only between open() and close(); at other times there is no object to refer to.
    ProductionIndex& index() { return *index_object_; }
    const TableLayout& layout() const { return layout_; }
    std::uint32_t count() const { return count_; }
    int data() const { return data_; }
    std::string path(const char* extension) const { return path_ + extension; }
    // The positions of the tags that do not agree with the table's records, in the order of the
    // file's tags.
    std::vector<std::size_t> stale() { return index().staleTags(data_, count_); }

    // The stored bytes of a record with these field texts (the others blank).
    std::string record(const std::map<std::string, std::string>& texts, bool deleted = false) const {
        // Starts as a blank record of full length; its first byte is the deletion mark and the
        // fields follow at their own offsets.
        std::string bytes(layout_.fileRecordLength, ' ');
        bytes[0] = deleted ? '*' : ' ';
        for (const FieldLayout& field : layout_.fields) {
            auto text = texts.find(field.name);
            std::string value = text == texts.end() ? "" : text->second;
            if (field.kind == FieldKind::Integer || field.kind == FieldKind::DateTime ||
                field.kind == FieldKind::Memo) {
                // These three kinds are not stored as text. An Integer is written low byte first,
                // with no text giving 0; for DateTime and Memo a given text is ignored and the
                // field stays empty, which is blanks for a memo outside Visual FoxPro tables and
                // zero bytes otherwise.
                std::string binary(field.fileWidth, field.kind == FieldKind::Memo && !layout_.visualFox ? ' ' : '\0');
                if (field.kind == FieldKind::Integer)
                    putLittle32(reinterpret_cast<unsigned char*>(binary.data()),
                                static_cast<std::uint32_t>(std::stol(value.empty() ? "0" : value)));
                value = binary;
            } else if (field.kind == FieldKind::Numeric) {
                // Numbers stand at the right: "37" in a field of 8 gets six blanks before it. The
                // min keeps the unsigned subtraction from wrapping round when the text is longer
                // than the field.
                value.insert(0, field.fileWidth - std::min<std::size_t>(value.size(), field.fileWidth), ' ');
            }
            // Cuts or pads to exactly the field's width, so the replacement below cannot shift the
            // fields after it.
            value.resize(field.fileWidth, ' ');
            bytes.replace(field.fileOffset, field.fileWidth, value);
        }
        return bytes;
    }

    // Appends a record to the table and, with keys, its keys to the index; the status of its keys.
    std::int16_t append(const std::string& bytes, bool keys = true) {
        // Record numbers start at 1, so the new record's number is the old count plus one.
        const std::uint32_t number = count_ + 1;
        // Holds the keys from here until add() takes them, after the record itself is written.
        ProductionIndex::RecordKeys& recordKeys = keys_;
        if (keys) {
            const RecordView view{&layout_, reinterpret_cast<const unsigned char*>(bytes.data()), number};
            // The keys come before any write, so a refused key leaves the table, its count and the
            // index untouched, and the same number is used by the next append.
            if (std::int16_t status = index().keysOf(view, recordKeys); status != 0)
                return status;
        }
        // The byte 0x1A ends an xBase table. The next append starts at the same place and
        // overwrites it, so only the last record is followed by one.
        const std::string stored = bytes + '\x1A';
        // With 40 records present, record 41 goes 40 record lengths past the header. The count is
        // widened first so that the product is worked out in 64 bits.
        const std::uint64_t at = layout_.headerLength + std::uint64_t{count_} * layout_.fileRecordLength;
        EXPECT_EQ(::pwrite(data_, stored.data(), stored.size(), static_cast<off_t>(at)),
                  static_cast<ssize_t>(stored.size()));
        unsigned char counted[4];
        putLittle32(counted, number);
        // The count is raised only after the record's bytes are in place, so it does not promise a
        // record that is not there.
        EXPECT_EQ(::pwrite(data_, counted, 4, kCountOffset), 4);
        count_ = number;
        if (keys)
            index().add(recordKeys, number);
        return 0;
    }

    // Cuts the table to no records, as emptying it does, and empties its tags.
    void emptyAll() {
        // Four zero bytes are a count of 0. The file is then cut back to its header, and the tags
        // are emptied through the index; the caller still has to flush() for the index file to
        // follow.
        unsigned char counted[4] = {};
        EXPECT_EQ(::pwrite(data_, counted, 4, kCountOffset), 4);
        EXPECT_EQ(::ftruncate(data_, layout_.headerLength), 0);
        count_ = 0;
        EXPECT_TRUE(index().empty());
    }

    // cdxcheck reads the files, not this object, so flush() must come first or it judges an index
    // without the latest keys. A failure prints its whole report.
    bool right() {
        bool found = false;
        const std::string report = cdxcheck(path_, found);
        EXPECT_TRUE(found) << report;
        return found;
    }

private:
    std::string name_;
    // The path without an extension, which is also the form cdxcheck is given.
    std::string path_;
    // A descriptor of -1 means not open, here and for the index.
    int data_ = -1;
    int index_ = -1;
    TableLayout layout_;
    std::uint32_t count_ = 0;
    std::unique_ptr<ProductionIndex> index_object_;
    ProductionIndex::RecordKeys keys_;
};

class VmqCdx : public ::testing::Test {
protected:
    void SetUp() override {
        // Static, so the pointer given to AttachHost stays good after SetUp returns.
        static DriverContext context;
        AttachHost(driverHost(), &context);
    }

    // New for each test, so a test may patch or damage its tables without touching those of
    // another.
    ScratchFolder folder_;
};

// A record of each table, the n-th of a run, with values that reach every tag's keys in new places,
// repeat some keys, and meet and miss the FOR condition.
std::map<std::string, std::string> custValues(int n) {
    // The last city has a letter of two bytes in UTF-8, so the keys also meet bytes above 127.
    const char* cities[] = {"Paris", "Zagreb", "Berlin", "Aachen", "K\xC3\xB6ln"};
    char amount[16];
    // Runs from -30.00 to 119.25, on both sides of the BORN tag's AMOUNT > 10. Record 1 has -2.25
    // and misses; record 2 has 25.50 and is taken; record 4 has 81.00 but is not ACTIVE, so it
    // misses too.
    std::snprintf(amount, sizeof amount, "%.2f", (n * 37 % 200) * 0.75 - 30);
    char born[16];
    // Days run from 1 to 28, so every date exists whatever its month: n = 1 gives 19510208. Each
    // 17th record has a blank date instead.
    std::snprintf(born, sizeof born, "%04d%02d%02d", 1950 + n % 60, 1 + n % 12, 1 + n * 7 % 28);
    // 7919 shares no factor with 1000, so a thousand records in a row get a thousand different
    // numbers, in scattered order. The case of "name" changes, but the tag's Upper() makes it no
    // matter.
    return {{"NAME", (n % 3 == 0 ? "name" : "Name") + std::to_string(n * 7919 % 1000)},
            {"CITY", cities[n % 5]},
            {"AMOUNT", amount},
            {"BORN", n % 17 == 0 ? "" : born},
            {"ACTIVE", n % 4 == 0 ? "F" : "T"}};
}

std::map<std::string, std::string> notesValues(int n) {
    const char* cities[] = {"Rome", "Bern", "Oslo", "Kyiv", "Lima", "Acre"};
    // IDs lie between -300 and 696 and start over after 997 records: n = 1 and n = 998 both give
    // -169. Names are the tail of a 12-letter text, from 12 letters down to 1, so some are shorter
    // than the four that Left( NAME, 4 ) takes.
    return {{"ID", std::to_string(n * 131 % 997 - 300)},
            {"NAME", std::string("zyxwvutsrqpo").substr(static_cast<std::size_t>(n % 12))},
            {"CITY", cities[n * 7 % 6]}};
}

std::map<std::string, std::string> vfpValues(int n) {
    // IDs come out on both sides of zero, -2081 for n = 1 and 5838 for n = 2, and do not repeat
    // within the run. The lowest possible, -10000, just fits the six places of Str( ID, 6 ). Names
    // repeat after 97 records.
    return {{"ID", std::to_string(n * 7919 % 20011 - 10000)}, {"NAME", "n" + std::to_string(n % 97)}};
}

std::map<std::string, std::string> bigValues(int n) {
    char code[16];
    // n = 1 gives J0104729. The remainder has at most seven digits, so the code keeps its length.
    // The product fits a 32-bit int up to n = 20505; a longer run would need a wider type.
    std::snprintf(code, sizeof code, "J%07d", n * 104729 % 9999991);
    char day[16];
    std::snprintf(day, sizeof day, "%04d%02d%02d", 1990 + n % 40, 1 + n % 12, 1 + n % 28);
    return {{"CODE", code}, {"QTY", std::to_string(n * 7 % 9000)}, {"DAY", day}};
}

TEST_F(VmqCdx, ReadsTheTagsAndComputesTheKeysAnotherDriverWrote) {
    REQUIRE_MKCDX();
    struct Expected {
        const char* table;
        const char* tags;  // name, key length, options, expressions
        const char* entries;
    };
    // The tags are listed in the order of the file, which here is by name; other tests pick tags
    // by these positions. Fewer entries than records show a tag at work: BORN holds 26 of 60
    // because of its FOR condition, and the unique CITY tag holds 3 of 40.
    const Expected tables[] = {
        {"cust",
         "BORN 8 68 DToS( BORN ) | AMOUNT > 10 .AND. ACTIVE; CITYAMT 25 60 CITY + Str( AMOUNT, 10, 2 ) | ; "
         "NAME 20 60 Upper( NAME ) | ; ",
         "26 60 60 "},
        {"notes", "CITY 10 61 CITY | ; ID 8 60 ID | ; NAMEDESC 4 60 descending Left( NAME, 4 ) + Trim( CITY ) | ; ",
         "3 40 40 "},
        {"vfp", "ID 8 60 ID | ; NAMEID 16 60 Upper( NAME ) + Str( ID, 6 ) | ; ", "30 30 "},
        {"big", "CODE 10 60 CODE | ; DAYCODE 18 60 DToS( DAY ) + CODE | ; QTY 8 60 QTY | ; ", "100000 100000 100000 "},
    };
    for (const Expected& expected : tables) {
        CdxTable table(folder_, expected.table);
        // On failure the status text tells which tag was refused and why.
        ASSERT_EQ(table.open(), 0) << statusText(kStatusAccessDenied);
        std::string tags;
        std::string entries;
        for (std::size_t at = 0; at < table.index().file().tags().size(); ++at) {
            const CdxTag& tag = table.index().file().tags()[at];
            char options[8];
            std::snprintf(options, sizeof options, "%02X", tag.options);
            tags += tag.name + " " + std::to_string(tag.keyLength) + " " + options + " " +
                    (tag.descending ? "descending " : "") + tag.keyExpression + " | " + tag.forExpression + "; ";
        }
        for (std::size_t at = 0; at < table.index().file().tags().size(); ++at)
            entries += std::to_string(table.index().file().entries(at).size()) + " ";
        EXPECT_EQ(tags, expected.tags);
        EXPECT_EQ(entries, expected.entries) << expected.table;
        EXPECT_TRUE(table.stale().empty()) << expected.table;
        // Made anew from the records, every tag holds the very entries the other driver wrote.
        std::vector<std::size_t> all;
        // Copied before the rebuild, which replaces the entries the index holds.
        std::vector<std::vector<CdxEntry>> before;
        for (std::size_t at = 0; at < table.index().file().tags().size(); ++at) {
            all.push_back(at);
            before.push_back(table.index().file().entries(at));
        }
        // No step function is given, so nothing can stop the work on its way.
        ASSERT_TRUE(table.index().rebuild(all, table.data(), table.count(), nullptr));
        for (std::size_t at = 0; at < all.size(); ++at) {
            const std::vector<CdxEntry> after = table.index().file().entries(at);
            // The loop below indexes both lists by one counter, so a difference in length must
            // stop the test first.
            ASSERT_EQ(after.size(), before[at].size());
            for (std::size_t n = 0; n < after.size(); ++n) {
                ASSERT_EQ(after[n].key, before[at][n].key) << expected.table << " tag " << at << " entry " << n;
                ASSERT_EQ(after[n].record, before[at][n].record) << expected.table << " tag " << at << " entry " << n;
            }
        }
    }
}

// Every page of every tree read and written again gives the very bytes the other driver wrote.
TEST_F(VmqCdx, PagesAreWrittenAsTheyAreRead) {
    REQUIRE_MKCDX();
    for (const char* name : {"cust", "notes", "vfp", "big"}) {
        CdxTable table(folder_, name);
        ASSERT_EQ(table.open(), 0);
        // The pages are taken from the file's own bytes, at offsets counted from its start, and
        // not through the index object.
        const std::string file = readFile(table.path(".cdx"));
        std::size_t pages = 0;
        for (const CdxTag& tag : table.index().file().tags()) {
            // Pages still to visit, beginning at the tag's root. Each page decoded adds its
            // children, and the walk ends when none are left; the order of the visits does not
            // matter.
            std::vector<std::uint32_t> waiting = {tag.root};
            while (!waiting.empty()) {
                const std::uint32_t offset = waiting.back();
                waiting.pop_back();
                const auto* bytes = reinterpret_cast<const unsigned char*>(file.data() + offset);
                CdxPage page;
                // An ASSERT, since a page that cannot be decoded would give meaningless children
                // to follow.
                ASSERT_TRUE(decodeCdxPage(bytes, tag.keyLength, tag.filler, page)) << name << " " << offset;
                unsigned char written[kCdxPageSize];
                ASSERT_TRUE(encodeCdxPage(page, tag.filler, written));
                // The whole page is compared, its unused bytes included, so the encoder must
                // choose the same packing and the same fill as the other driver.
                EXPECT_EQ(std::memcmp(written, bytes, kCdxPageSize), 0) << name << " page " << offset;
                waiting.insert(waiting.end(), page.children.begin(), page.children.end());
                ++pages;
            }
        }
        // Guards against passing without having compared a single page.
        EXPECT_GT(pages, 0u);
    }
}

TEST_F(VmqCdx, RecordsAddedKeepEveryTagRight) {
    REQUIRE_MKCDX();
    struct Run {
        const char* table;
        // Makes the texts of the n-th record; each table has its own, as their fields differ.
        std::map<std::string, std::string> (*values)(int);
        int records;
    };
    // The big table's trees have three levels: pages split at every level below the root.
    for (const Run& run : {Run{"cust", custValues, 1000}, Run{"notes", notesValues, 1000}, Run{"vfp", vfpValues, 1000},
                           Run{"big", bigValues, 3000}}) {
        CdxTable table(folder_, run.table);
        ASSERT_EQ(table.open(), 0);
        // Every ninth record is marked deleted yet its keys are added like the others, so the
        // checker must find deleted records in the tags as well.
        for (int n = 1; n <= run.records; ++n)
            ASSERT_EQ(table.append(table.record(run.values(n), n % 9 == 0)), 0) << run.table << " " << n;
        ASSERT_TRUE(table.index().flush());
        EXPECT_TRUE(table.right()) << run.table;
        // Opened again, so the tags compared with the records are those on disk.
        ASSERT_EQ(table.open(), 0);
        EXPECT_TRUE(table.stale().empty()) << run.table;
    }
}

TEST_F(VmqCdx, RecordsInOrderFillEachPage) {
    REQUIRE_MKCDX();
    CdxTable table(folder_, "cust");
    ASSERT_EQ(table.open(), 0);
    const std::size_t before = readFile(table.path(".cdx")).size();
    // Each record sorts after those before it in all three tags. Zero padding keeps the text in
    // number order (Z00009 before Z00010), the amounts rise behind one same city, and the one same
    // date leaves the record number to set the order. All 5000 meet the FOR condition, so each tag
    // gets 5000 keys.
    for (int n = 1; n <= 5000; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "Z%05d", n);
        char amount[16];
        std::snprintf(amount, sizeof amount, "%d.00", 1000 + n);
        ASSERT_EQ(table.append(table.record(
                      {{"NAME", name}, {"CITY", "Zzz"}, {"AMOUNT", amount}, {"BORN", "20300101"}, {"ACTIVE", "T"}})),
                  0);
    }
    ASSERT_TRUE(table.index().flush());
    EXPECT_TRUE(table.right());
    // Keys that go at the ends of their tags fill every page but the last of each level: the three
    // tags grow by 265 pages, where pages split in halves grow them by 344.
    EXPECT_LT(readFile(table.path(".cdx")).size() - before, std::size_t{300} * kCdxPageSize);
}

TEST_F(VmqCdx, EmptiedTagsLeaveAValidFileThatTakesKeysAgain) {
    REQUIRE_MKCDX();
    for (const char* name : {"cust", "big"}) {
        CdxTable table(folder_, name);
        ASSERT_EQ(table.open(), 0);
        // The size with the full trees, the bound for both comparisons below.
        const std::size_t before = readFile(table.path(".cdx")).size();
        table.emptyAll();
        ASSERT_TRUE(table.index().flush());
        EXPECT_TRUE(table.right()) << name;
        EXPECT_LE(readFile(table.path(".cdx")).size(), before);
        // The index just emptied must open like any other, and agree with a table of no records.
        ASSERT_EQ(table.open(), 0);
        EXPECT_TRUE(table.stale().empty());
        for (int n = 1; n <= 300; ++n)
            ASSERT_EQ(table.append(table.record(std::string(name) == "cust" ? custValues(n) : bigValues(n))), 0);
        ASSERT_TRUE(table.index().flush());
        EXPECT_TRUE(table.right()) << name;
        // The pages the emptied trees left are taken again before the file grows.
        if (std::string(name) == "big") {
            // Only for big: its trees held 100000 entries each, so 300 records fit into the pages
            // they left. The trees of cust held 60 at most, and 300 records may rightly need more.
            EXPECT_LE(readFile(table.path(".cdx")).size(), before);
        }
    }
}

TEST_F(VmqCdx, TagsBehindTheirRecordsOrBrokenAreMadeAnew) {
    REQUIRE_MKCDX();
    CdxTable table(folder_, "cust");
    ASSERT_EQ(table.open(), 0);
    // Records that reached the table, their keys not the index: a run stopped between the two.
    for (int n = 1; n <= 200; ++n)
        ASSERT_EQ(table.append(table.record(custValues(n)), false), 0);
    // All three tags are behind, BORN included, because some of the new records meet its
    // condition.
    EXPECT_EQ(table.stale(), (std::vector<std::size_t>{0, 1, 2}));
    // Stopped on its way, the work leaves the tags as they were.
    const std::string before = readFile(table.path(".cdx"));
    int steps = 0;
    // The function is asked at each step and returns false at the fifth, which must make rebuild()
    // fail. Neither the index in memory nor the file may have changed by then.
    EXPECT_FALSE(table.index().rebuild(table.stale(), table.data(), table.count(), [&steps] { return ++steps < 5; }));
    EXPECT_FALSE(table.index().file().changed());
    EXPECT_EQ(readFile(table.path(".cdx")), before);
    steps = 0;
    // Never stops the work, only counts its steps.
    ASSERT_TRUE(table.index().rebuild(table.stale(), table.data(), table.count(), [&steps] { return ++steps > 0; }));
    // One step for each record, 60 from mkcdx and 200 added here, and not one for each record and
    // tag.
    EXPECT_EQ(steps, 260);
    ASSERT_TRUE(table.index().flush());
    EXPECT_TRUE(table.right());
    // A leaf of the NAME tag made into nonsense.
    ASSERT_EQ(table.open(), 0);
    // Position 2 is NAME, after BORN and CITYAMT.
    const CdxTag name = table.index().file().tags()[2];
    std::string bytes = readFile(table.path(".cdx"));
    const std::uint32_t root = name.root;
    CdxPage page;
    ASSERT_TRUE(decodeCdxPage(reinterpret_cast<const unsigned char*>(bytes.data() + root), name.keyLength, ' ', page));
    // With 260 records the root must have pages below it; a root that was itself a leaf would have
    // no child to take in the next line.
    ASSERT_FALSE(page.leaf);
    const std::uint32_t leaf = page.children[0];
    // Only the entry area is overwritten and the page's own header stays, so the damage shows when
    // the entries are read.
    std::memset(bytes.data() + leaf + kCdxLeafEntriesOffset, 0xEE, 40);
    writeFile(table.path(".cdx"), bytes);
    // Opening still succeeds; the broken leaf is found by staleTags, which names that tag alone.
    // Only that one is then made anew.
    ASSERT_EQ(table.open(), 0);
    EXPECT_EQ(table.stale(), (std::vector<std::size_t>{2}));
    ASSERT_TRUE(table.index().rebuild({2}, table.data(), table.count(), nullptr));
    ASSERT_TRUE(table.index().flush());
    EXPECT_TRUE(table.right());
}

// Patches the header of the named tag in the copied index: bytes at offsets of it.
void patchTag(CdxTable& table, const std::string& tag, const std::map<std::uint32_t, std::string>& patches) {
    // Opened just to learn where the tag's header lies in the file. The assertions here leave this
    // function only, not the test that called it.
    ASSERT_EQ(table.open(), 0);
    std::uint32_t header = 0;
    for (const CdxTag& each : table.index().file().tags())
        if (each.name == tag)
            header = each.header;
    // 0 stands for a tag that was not found; patching from there would overwrite the start of the
    // file.
    ASSERT_NE(header, 0u);
    // Closed before the file is rewritten, so the caller must open the table again, and then reads
    // the patched bytes.
    table.close();
    std::string file = readFile(table.path(".cdx"));
    for (const auto& [offset, bytes] : patches)
        file.replace(header + offset, bytes.size(), bytes);
    writeFile(table.path(".cdx"), file);
}

// Low byte first: 241 becomes F1 00. The braces build the string from two characters, so a zero
// byte is kept and does not end it.
std::string little16(std::uint16_t value) { return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)}; }

TEST_F(VmqCdx, TagsItCannotKeepAreRefusedBeforeAnythingIsWritten) {
    REQUIRE_MKCDX();
    // The zero that ends an expression in the pool is part of the text and counts in its stored
    // length: 13 characters and the zero make 14.
    const std::string soundex = std::string("SOUNDEX(CITY)") + '\0';
    struct Refusal {
        const char* tag;
        std::map<std::uint32_t, std::string> patches;
        const char* words;
    };
    // Each case changes one thing: the key expression, the FOR condition, the collation, the
    // options or the key length. The condition lies at 13 in the pool because BORN's key
    // expression, DToS( BORN ), takes 12 characters and a zero before it.
    const Refusal refusals[] = {
        {"CITYAMT",
         {{kCdxExpressionPoolOffset, soundex},
          {kCdxKeyExpressionLengthOffset, little16(static_cast<std::uint16_t>(soundex.size()))}},
         "The index tag CITYAMT of cust.cdx is built on SOUNDEX(CITY), which this program cannot compute; the table "
         "was not changed"},
        {"BORN",
         {{kCdxExpressionPoolOffset + 13, std::string("AMOUNT > 'x'") + '\0'}},
         "The index tag BORN of cust.cdx holds the records for which AMOUNT > 'x', which this program cannot compute; "
         "the table was not changed"},
        {"NAME",
         {{kCdxCollationOffset, "GENERAL"}},
         "The index tag NAME of cust.cdx is sorted by the collation GENERAL, which this program cannot follow; the "
         "table was not changed"},
        {"NAME",
         {{kCdxOptionsOffset, "\x70"}},
         "The index tag NAME of cust.cdx is of a kind this program cannot keep; the table was not changed"},
        {"NAME",
         {{kCdxKeyLengthOffset, little16(241)}},
         "The index file cust.cdx cannot be brought up to date: its tag NAME has keys of 241 bytes; the table was not "
         "changed"},
    };
    for (const Refusal& refusal : refusals) {
        // Copies the tables afresh each round, so no patch carries over to the next case.
        CdxTable table(folder_, "cust");
        patchTag(table, refusal.tag, refusal.patches);
        // Taken after the patch and before open(), so the comparison at the end shows that the
        // refusal itself wrote nothing to either file.
        const std::string index = readFile(table.path(".cdx"));
        const std::string data = readFile(table.path(".dbf"));
        EXPECT_EQ(table.open(), kStatusAccessDenied) << refusal.words;
        // The wording must match whole, as it is all that tells the user which tag stood in the
        // way.
        EXPECT_EQ(statusText(kStatusAccessDenied), refusal.words);
        table.close();
        EXPECT_EQ(readFile(table.path(".cdx")), index);
        EXPECT_EQ(readFile(table.path(".dbf")), data);
    }
}

TEST_F(VmqCdx, UniqueTagsKeepTheFirstRecordAndCandidateTagsRefuseASecond) {
    REQUIRE_MKCDX();
    CdxTable table(folder_, "notes");
    // The ID tag made a candidate: each key at most once.
    patchTag(table, "ID",
             {{kCdxOptionsOffset, std::string(1, static_cast<char>(kCdxCompact | kCdxCompound | kCdxCandidate))}});
    // Before the appends the table has 40 records, and the CITY tag has 3 entries.
    ASSERT_EQ(table.open(), 0);
    // The key 37 is in the tag already. The refusal leaves the count alone, so the record accepted
    // next becomes 41, and the one with 5001 becomes 42.
    EXPECT_EQ(table.append(table.record({{"ID", "37"}, {"CITY", "Oslo"}})), kStatusAccessDenied);
    EXPECT_EQ(statusText(kStatusAccessDenied), "The index tag ID of notes.cdx takes each key once, and record 41 has a "
                                               "key it holds already; the record was not written");
    EXPECT_EQ(table.append(table.record({{"ID", "5000"}, {"CITY", "Oslo"}})), 0);
    // Refused for its ID alone, and its city must leave no trace either: Nice may enter the CITY
    // tag only with the next record.
    EXPECT_EQ(table.append(table.record({{"ID", "5000"}, {"CITY", "Nice"}})), kStatusAccessDenied);
    EXPECT_EQ(table.append(table.record({{"ID", "5001"}, {"CITY", "Nice"}})), 0);
    ASSERT_TRUE(table.index().flush());
    EXPECT_TRUE(table.right());
    ASSERT_EQ(table.open(), 0);
    EXPECT_TRUE(table.stale().empty());
    // The unique CITY tag took Nice once, for record 42.
    const std::vector<CdxEntry> cities = table.index().file().entries(0);
    // The three cities from before and Nice. Oslo, added with record 41, was among the three and
    // brought no entry.
    ASSERT_EQ(cities.size(), 4u);
    // Keys have the full width of the field, so Nice is filled with blanks to 10 bytes.
    EXPECT_EQ(cities[1].key, "Nice      ");
    EXPECT_EQ(cities[1].record, 42u);
}

}  // namespace
