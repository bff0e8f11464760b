// Every state a power cut can leave a run's output in, rebuilt from a recording of the run's file
// operations (tests/support/crash_states.h), read as the user's next run reads it: the table opened
// again with its key files (rebuilt where they do not match its records), its header counting no
// more than its whole records, its memo file's next free block past every memo a counted record
// uses, every key entry naming one counted record with that record's key, and dbfread reading the
// same records; the records are the old ones, followed by the first of the new ones, or, replacing,
// the old ones or the first of the new ones. A text output is its old content or its whole new one.
#include "platform/file/descriptor_io.h"
#include "platform/file/write_recorder.h"
#include "quillmox/driver/driver_host.h"
#include "tests/quillmox/transfer/transfer_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/crash_states.h"
#include "tests/support/test_seed.h"

#include <filesystem>
#include <iostream>
#include <numeric>
#include <random>
#include <sstream>

namespace {

constexpr int kOldRecords = 250;  // with the new ones, more keys than a key page holds
constexpr int kNewRecords = 600;  // memo blocks for more than one write-back
constexpr int kSubsetsPerWindow = 24;
constexpr std::uint32_t kVisualFoxInteger = vmq::withLetter(kFieldNumeric, 'I');

enum class TableKind { dbase3, dbase4, foxPro, visualFox };
enum class Mode { fresh, append, replace };

const char* nameOf(TableKind kind) {
    switch (kind) {
    case TableKind::dbase3: return "dBASE III";
    case TableKind::dbase4: return "dBASE IV";
    case TableKind::foxPro: return "FoxPro";
    case TableKind::visualFox: return "Visual FoxPro";
    }
    return "";
}
const char* nameOf(Mode mode) {
    switch (mode) {
    case Mode::fresh: return "new";
    case Mode::append: return "--append";
    case Mode::replace: return "--replace";
    }
    return "";
}

std::vector<std::string> row(const std::string& prefix, int n) {
    return {prefix + " " + std::to_string(n), prefix + " memo of record " + std::to_string(n),
            std::to_string(prefix == "old" ? n : 1000 + n)};
}
Rows rowsOf(const std::string& prefix, int count) {
    Rows rows;
    for (int n = 1; n <= count; ++n)
        rows.push_back(row(prefix, n));
    return rows;
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(std::string(" \0", 2));
    const std::size_t last = text.find_last_not_of(std::string(" \0", 2));
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

std::uint32_t little(const std::string& bytes, std::size_t at, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}
std::uint32_t big(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

class CrashStatesTest : public TransferTest {
protected:
    std::string file(const std::string& name) const { return path("run/" + name); }

    // The fields of a table of the kind: a keyed name, a memo, a keyed number (Visual FoxPro's
    // integer, which makes a table of that kind).
    static std::vector<FieldDescriptor> fieldsOf(TableKind kind, bool keyed = true) {
        std::vector<FieldDescriptor> fields(3);
        for (FieldDescriptor& field : fields)
            field.picture = const_cast<char*>("");
        fields[0].name = const_cast<char*>("NAME");
        fields[0].type = kCharacter;
        fields[0].length = 12;
        fields[0].keyFlag = keyed ? 1 : 0;
        fields[1].name = const_cast<char*>("NOTE");
        fields[1].type = kFieldMemo;
        fields[1].length = 10;
        fields[2].name = const_cast<char*>("ID");
        fields[2].type = kind == TableKind::visualFox ? kVisualFoxInteger : numericType(0);
        fields[2].length = kind == TableKind::visualFox ? 11 : 6;
        fields[2].keyFlag = keyed ? 1 : 0;
        return fields;
    }

    // A table of the kind named name in the run's folder with the rows, with keyed fields when
    // keyed, and their key files when maintained.
    void makeTableOf(TableKind kind, const std::string& name, const Rows& rows, bool keyed, bool maintained) {
        const std::string data = file(name + ".dbf");
        if (kind == TableKind::foxPro) {
            std::string header(512, '\0');  // a FoxPro memo file beside it makes a FoxPro table
            header[3] = 8;
            header[7] = 64;
            writeFile(file(name + ".fpt"), header);
        }
        {
            DataTable made(kDriver, data.c_str(), false);
            for (const FieldDescriptor& field : fieldsOf(kind, keyed))
                ASSERT_TRUE(made.addField(field));
            ASSERT_TRUE(made.writeHeader());
        }
        if (kind == TableKind::dbase4) {
            // dBASE IV: its version and a memo file with its block size in the header.
            std::string bytes = readFile(data);
            bytes[0] = '\x8B';
            writeFile(data, bytes);
            std::string memo(512, '\0');
            memo[0] = 1;
            memo[21] = 2;  // 512
            writeFile(file(name + ".dbt"), memo);
        }
        DataTable table(kDriver, data.c_str(), maintained);
        for (const auto& values : rows) {
            table.blankRecord();
            for (std::size_t i = 0; i < values.size(); ++i)
                ASSERT_TRUE(table.selectField(fieldsOf(kind)[i].name) && table.putFieldText(values[i].c_str()));
            ASSERT_TRUE(table.appendRecord());
        }
    }

    // The records of the table in the folder, in record order, each value trimmed; the transcript
    // of opening it with its key files and reading every key entry in problems.
    Rows reopened(const std::string& folder, std::string& problems) {
        const std::string data = folder + "/out.dbf";
        std::string answers;
        for (int i = 0; i < 20; ++i)
            answers += "answer OK\n";
        startScriptSession(answers);
        // As a run reads it: the driver asks for the settings once.
        const HostRunScope reading;
        Rows rows;
        {
            DataTable plain(kDriver, data.c_str(), false);
            plain.holdFiles(false);
            for (bool more = plain.firstRecord(); more; more = plain.nextRecord()) {
                std::vector<std::string> values;
                for (const char* name : {"NAME", "NOTE", "ID"}) {
                    std::string text(plain.selectField(name) ? plain.fieldTextSize() : 1, '\0');
                    plain.getFieldText(text.data());
                    values.push_back(trimmed(text.c_str()));
                }
                rows.push_back(values);
            }
        }
        {
            DataTable keyed(kDriver, data.c_str(), true);
            for (const KeyFile& key : keyed.keyFiles()) {
                const std::size_t column = key.keyFieldName == "NAME" ? 0 : 2;
                std::vector<std::uint32_t> numbers;
                std::string text(std::size_t{key.keyLength} + 1, '\0');
                std::uint32_t number = 0;
                for (bool more = key.index && key.index->FirstKey(text.data(), &number) != 0; more;
                     more = key.index->NextKey(text.data(), &number) != 0) {
                    if (number == 0 || number > rows.size()) {
                        problems += "key entry for record " + std::to_string(number) + " past the count; ";
                        continue;
                    }
                    if (trimmed(text.c_str()) != rows[number - 1][column])
                        problems += "key " + trimmed(text.c_str()) + " for record " + std::to_string(number) + "; ";
                    numbers.push_back(number);
                }
                std::sort(numbers.begin(), numbers.end());
                std::vector<std::uint32_t> all(rows.size());
                std::iota(all.begin(), all.end(), 1u);
                if (numbers != all)
                    problems += "key file " + std::string(key.fileName.data()) + " has " +
                                std::to_string(numbers.size()) + " entries for " + std::to_string(rows.size()) +
                                " records; ";
            }
        }
        const std::string transcript = takeTranscript();
        endScriptSession();
        std::istringstream lines(transcript);
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with("message"))
                problems += line + "; ";
        return rows;
    }

    // The header's count against the whole records, and each counted memo below the memo file's
    // next free block.
    static std::string countProblems(const std::string& folder, const Rows& rows) {
        const std::string bytes = readFile(folder + "/out.dbf");
        if (bytes.size() < 32)
            return "";
        std::uint32_t counted = little(bytes, 4, 4);
        const std::uint32_t headerLength = little(bytes, 8, 2);
        const std::uint32_t recordLength = little(bytes, 10, 2);
        if (bytes.size() < headerLength + std::uint64_t{counted} * recordLength)
            return "the header counts " + std::to_string(counted) + " records past the file's end; ";
        // A count may be behind whole records that follow it before the end mark: they are read.
        if (counted > rows.size())
            return "the header counts " + std::to_string(counted) + " records, " + std::to_string(rows.size()) +
                   " read; ";
        counted = static_cast<std::uint32_t>(rows.size());
        const bool visualFox = bytes[0] == '\x30';
        const bool fox = visualFox || bytes[0] == '\xF5';
        const std::string memo = readFile(folder + (fox ? "/out.fpt" : "/out.dbt"));
        if (counted == 0)
            return "";
        if (memo.size() < 8)
            return "no memo file; ";
        const std::uint64_t blockSize = fox                                         ? big(memo, 4) & 0xFFFFu
                                        : memo[16] == 3 || little(memo, 20, 2) == 0 ? 512u
                                                                                    : little(memo, 20, 2);
        const std::uint64_t nextFree = fox ? big(memo, 0) : little(memo, 0, 4);
        // The memo field follows the deletion mark and the name.
        std::size_t noteOffset = 1;
        for (std::size_t at = 32; at + 32 <= headerLength && bytes[at] != '\x0D'; at += 32) {
            if (bytes.compare(at, 4, "NOTE") == 0)
                break;
            noteOffset += static_cast<unsigned char>(bytes[at + 16]);
        }
        for (std::uint32_t n = 0; n < counted; ++n) {
            const std::size_t at = headerLength + std::size_t{n} * recordLength + noteOffset;
            const std::uint64_t block =
                visualFox ? little(bytes, at, 4) : std::stoull("0" + trimmed(bytes.substr(at, 10)));
            const bool headed = fox || (little(memo, 20, 2) != 0 && memo[16] != 3);  // dBASE IV: a block header
            const std::uint64_t overhead = headed ? 8 : 2;
            const std::uint64_t end = block + (rows[n][1].size() + overhead + blockSize - 1) / blockSize;
            if (block == 0 || end > nextFree)
                return "record " + std::to_string(n + 1) + "'s memo reaches past the next free block; ";
        }
        return "";
    }

    // Every record of each folder's out.dbf as dbfread reads it, one entry per folder; each value
    // trimmed, and without the zeros dbfread reads past a dBASE IV memo.
    static std::vector<std::optional<Rows>> dbfreadRowsOf(const std::vector<std::string>& folders) {
        std::string command =
            std::string(kDebianPython) +
            " -c \"import dbfread,sys\n"
            "for f in sys.argv[1:]:\n"
            "    print('STATE')\n"
            "    try:\n"
            "        for r in dbfread.DBF(f + '/out.dbf', char_decode_errors='replace'):\n"
            "            print('|'.join('' if v is None else str(v).rstrip('\\\\x00').strip() for v in r.values()))\n"
            "    except Exception as e:\n"
            "        print('ERROR ' + type(e).__name__)\n\"";
        for (const std::string& folder : folders)
            command += " '" + folder + "'";
        std::vector<std::optional<Rows>> all;
        std::istringstream lines(runCommand(command + " 2>&1"));
        for (std::string line; std::getline(lines, line);) {
            if (line == "STATE") {
                all.emplace_back(Rows{});
            } else if (!all.empty() && line.starts_with("ERROR")) {
                all.back().reset();
            } else if (!all.empty() && all.back()) {
                all.back()->push_back(::rowsOf(line + "\n").front());
            }
        }
        return all;
    }

    // Runs the transfer of the new records into the output under the recorder and checks every
    // state a power cut can leave; the number of states checked.
    // The run's folder with the input and, appending or replacing, the output it goes into.
    void prepareRun(TableKind kind, Mode mode, bool keyed) {
        std::filesystem::remove_all(path("run"));
        std::filesystem::create_directories(path("run"));
        makeTableOf(kind == TableKind::dbase4 ? TableKind::dbase3 : kind, "in", rowsOf("new", kNewRecords), keyed,
                    false);
        if (mode != Mode::fresh)
            makeTableOf(kind, "out", rowsOf("old", kOldRecords), keyed, keyed);
        else if (kind == TableKind::foxPro)
            std::filesystem::remove(file("out.dbf"));  // only the FoxPro memo file, which makes the kind
    }

    // The transfer of the new records into the run's output.
    bool runInto(Mode mode, bool keyed) {
        TransferJob job(file("in.dbf").c_str(), kDriver, AsciiOptions{}, file("out.dbf").c_str(), kDriver,
                        AsciiOptions{}, keyed);
        linkSameNames(job);
        const std::string answer = mode == Mode::append ? "answer NO\n" : mode == Mode::replace ? "answer YES\n" : "";
        return run(job, answer + "answer OK\n");
    }

    // What is wrong with the output in the folder as the next run finds it: its records read, and
    // the problems (empty when none).
    std::string problemsOf(const std::string& folder, Mode mode, Rows& rows) {
        const Rows old = mode == Mode::fresh ? Rows{} : rowsOf("old", kOldRecords);
        const Rows fresh = rowsOf("new", kNewRecords);
        std::string problems;
        rows = reopened(folder, problems);
        problems += countProblems(folder, rows);
        bool expected = false;
        for (std::size_t taken = 0; taken <= fresh.size() && !expected; ++taken) {
            Rows prefix(fresh.begin(), fresh.begin() + static_cast<std::ptrdiff_t>(taken));
            Rows after = old;
            after.insert(after.end(), prefix.begin(), prefix.end());
            expected = rows == after || (mode == Mode::replace && rows == prefix);
        }
        if (!expected)
            problems += "records: " + std::to_string(rows.size()) + " not the old ones and the first new ones; ";
        return problems;
    }

    std::size_t checkTableRun(TableKind kind, Mode mode, bool keyed) {
        prepareRun(kind, mode, keyed);
        const CrashStates states(path("run"));
        startRecordingFileOperations();
        EXPECT_TRUE(runInto(mode, keyed)) << transcript_;
        const std::vector<FileOperation> operations = stopRecordingFileOperations();
        // Visual FoxPro keeps no key flags in its field descriptors: its tables have no key files.
        const bool keyFiles = std::filesystem::exists(file("out.1"));
        EXPECT_EQ(keyFiles, keyed && kind != TableKind::visualFox);
        std::vector<std::string> folders;
        std::vector<Rows> read;
        std::size_t inconsistent = 0;
        const std::size_t built =
            states.visitStates(operations, testSeed(), kSubsetsPerWindow, [&](const FolderFiles& state) {
                const std::size_t n = folders.size();
                const std::string folder = path("state" + std::to_string(n));
                writeFolder(folder, state);
                Rows rows;
                const std::string problems = problemsOf(folder, mode, rows);
                if (!problems.empty() && ++inconsistent <= 3)
                    ADD_FAILURE() << nameOf(kind) << " " << nameOf(mode) << ", state " << n << ": " << problems;
                folders.push_back(folder);
                read.push_back(rows);
            });
        if (haveDbfread()) {
            const std::vector<std::optional<Rows>> peer = dbfreadRowsOf(folders);
            EXPECT_EQ(peer.size(), folders.size());
            for (std::size_t n = 0; n < peer.size() && n < read.size(); ++n) {
                // A table whose memo file's name did not reach the disk yet holds no record to read.
                const bool agrees = peer[n] ? *peer[n] == read[n] : read[n].empty();
                if (!agrees && ++inconsistent <= 3)
                    ADD_FAILURE() << nameOf(kind) << " " << nameOf(mode) << ", state " << n << ": dbfread reads "
                                  << (peer[n] ? std::to_string(peer[n]->size()) + " records" : "nothing")
                                  << (peer[n] && !peer[n]->empty() ? ", the last " + peer[n]->back().back() : "")
                                  << " where the table gives " << read[n].size();
            }
        }
        for (const std::string& folder : folders)
            std::filesystem::remove_all(folder);
        std::cout << "crash states: " << nameOf(kind) << " " << nameOf(mode) << " table with memos"
                  << (keyFiles ? " and key files: " : ": ") << built << " states checked, " << inconsistent
                  << " inconsistent\n";
        EXPECT_EQ(inconsistent, 0u);
        EXPECT_GT(built, 1u);
        return built;
    }
};

// Each kind of table with memos and key files: a new output, --append and --replace (dBASE IV
// tables are never made new: a new table with memos is dBASE III).
TEST_F(CrashStatesTest, EveryStateAPowerCutLeavesOfADbase3OutputIsAWholeTable) {
    for (const Mode mode : {Mode::fresh, Mode::append, Mode::replace})
        checkTableRun(TableKind::dbase3, mode, true);
}

TEST_F(CrashStatesTest, EveryStateAPowerCutLeavesOfADbase4OutputIsAWholeTable) {
    for (const Mode mode : {Mode::append, Mode::replace})
        checkTableRun(TableKind::dbase4, mode, true);
}

TEST_F(CrashStatesTest, EveryStateAPowerCutLeavesOfAFoxProOutputIsAWholeTable) {
    for (const Mode mode : {Mode::fresh, Mode::append, Mode::replace})
        checkTableRun(TableKind::foxPro, mode, true);
}

TEST_F(CrashStatesTest, EveryStateAPowerCutLeavesOfAVisualFoxProOutputIsAWholeTable) {
    for (const Mode mode : {Mode::fresh, Mode::append, Mode::replace})
        checkTableRun(TableKind::visualFox, mode, true);
}

// A text output: its old content or its whole new one, never a part, never the new content's name.
TEST_F(CrashStatesTest, EveryStateAPowerCutLeavesOfATextOutputIsItsOldOrItsWholeNewContent) {
    const AsciiOptions text = delimited(',', '"');
    for (const Mode mode : {Mode::fresh, Mode::append, Mode::replace}) {
        SCOPED_TRACE(nameOf(mode));
        std::filesystem::remove_all(path("run"));
        std::filesystem::create_directories(path("run"));
        makeTableOf(TableKind::dbase3, "in", rowsOf("new", kNewRecords), false, false);
        std::string old;
        if (mode != Mode::fresh) {
            for (int n = 1; n <= kOldRecords; ++n)
                old += "\"old " + std::to_string(n) + "\",\"old memo\",\"" + std::to_string(n) + "\"\r\n";
            writeFile(file("out.csv"), old);
        }
        const CrashStates states(path("run"));
        startRecordingFileOperations();
        {
            TransferJob job(file("in.dbf").c_str(), kDriver, AsciiOptions{}, file("out.csv").c_str(), "", text, false);
            // The fields by their places: a text file's are named by the order it was opened in.
            const std::vector<std::string> names = job.output().fieldNames();
            const char* sources[] = {"NAME", "NOTE", "ID"};
            for (std::size_t i = 0; i < names.size() && i < 3; ++i)
                job.addLink(sources[i], names[i].c_str(), LinkKind::InputField);
            const std::string answer = mode == Mode::append    ? "answer NO\n"
                                       : mode == Mode::replace ? "answer YES\n"
                                                               : "";
            EXPECT_TRUE(run(job, answer + "answer OK\n")) << transcript_;
        }
        const std::vector<FileOperation> operations = stopRecordingFileOperations();
        const std::string whole = readFile(file("out.csv"));
        std::size_t inconsistent = 0;
        const std::size_t built =
            states.visitStates(operations, testSeed(), kSubsetsPerWindow, [&](const FolderFiles& state) {
                const auto found = state.find("out.csv");
                const bool fine =
                    found == state.end() ? mode == Mode::fresh : found->second == old || found->second == whole;
                if (!fine && ++inconsistent <= 3)
                    ADD_FAILURE() << nameOf(mode) << ": out.csv holds " << found->second.size() << " bytes, neither "
                                  << old.size() << " nor " << whole.size();
            });
        std::cout << "crash states: text output " << nameOf(mode) << ": " << built << " states checked, "
                  << inconsistent << " inconsistent\n";
        EXPECT_EQ(inconsistent, 0u);
        EXPECT_GT(built, 1u);
    }
}

}  // namespace

namespace {

// The syncs of a run into a table: a few for each file whatever the number of records (none
// between two write-backs), and none with the outputs not synced.
TEST_F(CrashStatesTest, ARunSyncsAFewTimesWhateverItsSizeAndNotAtAllWhenAskedNotTo) {
    const auto syncsOf = [&](int records, bool synced) {
        std::filesystem::remove_all(path("run"));
        std::filesystem::create_directories(path("run"));
        makeTableOf(TableKind::dbase3, "in", rowsOf("new", records), false, false);
        setOutputsSynced(synced);
        startRecordingFileOperations();
        {
            TransferJob job(file("in.dbf").c_str(), kDriver, AsciiOptions{}, file("out.dbf").c_str(), kDriver,
                            AsciiOptions{}, false);
            linkSameNames(job);
            EXPECT_TRUE(run(job, "answer OK\n")) << transcript_;
        }
        const std::vector<FileOperation> operations = stopRecordingFileOperations();
        setOutputsSynced(true);
        return std::count_if(operations.begin(), operations.end(), [](const FileOperation& operation) {
            return operation.kind == FileOperation::Kind::sync || operation.kind == FileOperation::Kind::folderSync;
        });
    };
    const auto few = syncsOf(50, true);
    EXPECT_GT(few, 0);
    EXPECT_LE(few, 8) << "the data file and the memo file, each before and after its count, and the folder";
    EXPECT_EQ(syncsOf(2000, true), few) << "2,000 records with memos take several write-backs";
    EXPECT_EQ(syncsOf(50, false), 0);
}

}  // namespace

namespace {

// Runs killed at random moments (a kill, not a power cut: what the runs wrote reaches the disk):
// the next open finds each output whole, its key files agreeing with its records, and dbfread
// reading the same records.
TEST_F(CrashStatesTest, RunsKilledAtRandomMomentsLeaveKeyFilesThatAgreeWithTheRecords) {
    constexpr int kKillsEach = 12;
    std::mt19937 random(testSeed());
    int kills = 0;
    int disagreeing = 0;
    for (const Mode mode : {Mode::fresh, Mode::append, Mode::replace}) {
        prepareRun(TableKind::dbase3, mode, true);
        FolderFiles start;
        for (const auto& entry : std::filesystem::directory_iterator(path("run")))
            start[entry.path().filename().string()] = readFile(entry.path().string());
        for (int round = 0; round < kKillsEach; ++round) {
            writeFolder(path("run"), start);
            const KilledChild child = killAfterReports(
                [&](int report) {
                    const std::uint32_t started = 1;
                    if (write(report, &started, sizeof started) == static_cast<ssize_t>(sizeof started))
                        runInto(mode, true);
                },
                1, static_cast<useconds_t>(random() % 60000));
            kills += child.wasRunning ? 1 : 0;
            Rows rows;
            const std::string problems = problemsOf(path("run"), mode, rows);
            const std::vector<std::optional<Rows>> peer =
                haveDbfread() ? dbfreadRowsOf({path("run")}) : std::vector<std::optional<Rows>>{rows};
            const bool agrees = !peer.empty() && (peer[0] ? *peer[0] == rows : rows.empty());
            if (!problems.empty() || !agrees) {
                ++disagreeing;
                ADD_FAILURE() << nameOf(mode) << ", round " << round << ": " << problems
                              << (agrees ? "" : "dbfread reads otherwise");
            }
        }
    }
    std::cout << "kills: " << kills << " runs killed of " << 3 * kKillsEach << ", " << disagreeing
              << " outputs whose key files or records disagree after the next open\n";
    EXPECT_GT(kills, 0) << "some runs were killed before they ended";
}

}  // namespace
