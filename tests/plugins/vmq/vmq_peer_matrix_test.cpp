// The peer matrix: tables written by python3-dbf in each format it writes, with every field type the
// format offers and accented text in code pages 1252 and 850, read through the driver value for value
// as python3-dbfread reads them; and tables the driver writes, read by dbfread with its default
// settings and by ogrinfo, with their accented text right.
#include "tests/plugins/vmq/vmq_peer_support.h"

#include <gtest/gtest.h>

namespace {

// Writes one table with python3-dbf. The dBASE IV table is python3-dbf's dBASE III table with the
// version byte and memo file of dBASE IV, since python3-dbf's own dBASE IV writer does not work.
constexpr const char* kWriter = R"PY(
import dbf, datetime, struct, sys
kind, codepage, path = sys.argv[1], sys.argv[2], sys.argv[3]
field_lists = {
  'db3': "NAME C(20); CITY C(12); PRICE N(10,2); QTY N(5,0); RATE F(12,4); SOLD D; PAID L; NOTES M",
  'db4': "NAME C(20); CITY C(12); PRICE N(10,2); QTY N(5,0); RATE F(12,4); SOLD D; PAID L; NOTES M",
  'clp': "NAME C(20); LONGTEXT C(300); PRICE N(10,2); RATE F(12,4); SOLD D; PAID L; NOTES M",
  'fp': "NAME C(20); PRICE N(10,2); RATE F(12,4); SOLD D; PAID L; NOTES M; PIC G; PHOTO P",
  'vfp': "NAME C(20) null; PRICE N(10,2) null; RATE F(12,4); COUNT I; RATIO B; COST Y; STAMP T null; SOLD D null; PAID L; NOTES M; PIC G; PHOTO P",
}
accented = {'cp1252': 'Café Müller', 'cp850': 'Ñandú Größe'}[codepage]
rows = {
  'db3': [(accented, 'Zürich', 12.75, 3, 1.5, datetime.date(1994, 7, 4), True, 'naïve café\r\nline two'),
          ('', '', -3, 0, -0.0625, None, False, ''),
          ('x' * 20, 'end', 1234567.89, 99999, 12345.6789, datetime.date(2000, 2, 29), None, 'y' * 3000)],
  'clp': [(accented, 'é' * 150 + 'z' * 150, 12.75, 1.5, datetime.date(1994, 7, 4), True, 'memo é'),
          ('', '', -3, -0.0625, None, False, '')],
  'fp': [(accented, 12.75, 1.5, datetime.date(1994, 7, 4), True, 'naïve café', b'\x00\x01binary', b'\x89PNG'),
         ('', -3, -0.0625, None, False, '', b'', b'')],
  'vfp': [(accented, 12.75, 1.5, -2147483647, 0.1, 12345678.9012, datetime.datetime(1994, 7, 4, 13, 45, 30),
           datetime.date(1994, 7, 4), True, 'naïve café', b'\x00\x01binary', b'\x89PNG'),
          (None, None, -0.0625, 2147483646, -1e300, -12.3456, None, None, False, '', b'', b''),
          ('', 0, 0, 0, 1e-300, 0, datetime.datetime(2000, 2, 29, 0, 0, 0), datetime.date(2000, 2, 29), None, 'x' * 5000,
           b'', b'')],
}
rows['db4'] = rows['db3']
table = dbf.Table(path, field_lists[kind], dbf_type='db3' if kind == 'db4' else kind, codepage=codepage)
table.open(dbf.READ_WRITE)
for row in rows[kind]:
    table.append(row)
table.close()
if kind == 'db4':
    # dBASE IV memo blocks: FF FF 08 00, the length with these 8 bytes, the text.
    memo = path[:-4] + '.dbt'
    old = open(memo, 'rb').read()
    texts = [r[-1] for r in rows['db4']]
    blocks, out, next_block = [], bytearray(512), 1
    for text in texts:
        if not text:
            blocks.append(0)
            continue
        data = b'\xff\xff\x08\x00' + struct.pack('<I', len(text.encode(codepage)) + 8) + text.encode(codepage)
        data += b'\x00' * (-len(data) % 512)
        blocks.append(next_block)
        out += data
        next_block += len(data) // 512
    struct.pack_into('<I', out, 0, next_block)
    struct.pack_into('<H', out, 20, 512)
    open(memo, 'wb').write(bytes(out))
    raw = bytearray(open(path, 'rb').read())
    raw[0] = 0x8B
    header_length, record_length = struct.unpack_from('<HH', raw, 8)
    memo_offset = 1 + 20 + 12 + 10 + 5 + 12 + 8 + 1
    for number, block in enumerate(blocks):
        at = header_length + number * record_length + memo_offset
        raw[at:at + 10] = (b'%10d' % block) if block else b' ' * 10
    open(path, 'wb').write(bytes(raw))
)PY";

// Compares the driver's texts (a file of lines: record, field and the text's bytes in hex; first a
// line with the field names) with what dbfread reads, by the rules of each field type.
constexpr const char* kComparer = R"PY(
import dbfread, decimal, sys
table = dbfread.DBF(sys.argv[1], char_decode_errors='strict')
lines = open(sys.argv[2]).read().splitlines()
names = lines[0].split('\t')[1:]
expected_names = [f.name for f in table.fields if f.type != '0']
problems = []
if [n.upper() for n in names] != [n.upper() for n in expected_names]:
    problems.append('fields %r, dbfread %r' % (names, expected_names))
texts = {}
for line in lines[1:]:
    record, name, data = line.split('\t')
    texts[(int(record), name.upper())] = bytes.fromhex(data).decode(table.encoding)
types = {f.name.upper(): f.type for f in table.fields}
for number, record in enumerate(table, 1):
    for name, value in record.items():
        kind = types[name.upper()]
        if kind == '0':
            continue
        text = texts.get((number, name.upper()))
        if text is None:
            problems.append('record %d %s: not read' % (number, name))
            continue
        stripped = text.strip()
        if kind in 'CV':
            ok = text.rstrip(' ') == (value or '')
        elif kind in 'NF':
            ok = (value is None and stripped == '') or (value is not None and stripped != '' and abs(float(stripped) - float(value)) < 1e-9)
        elif kind == 'I':
            ok = stripped == str(value)
        elif kind == 'B':
            ok = float(stripped) == value
        elif kind == 'Y':
            ok = decimal.Decimal(stripped) == value
        elif kind == 'D':
            ok = stripped == ('' if value is None else value.strftime('%m/%d/%Y'))
        elif kind == 'T':
            ok = stripped == ('' if value is None else value.strftime('%m/%d/%Y %H:%M:%S'))
        elif kind == 'L':
            ok = {True: 'TtYy', False: 'FfNn', None: '? '}[value].find(text or ' ') >= 0
        elif kind == 'M':
            # dbfread reads the 8 bytes after a dBASE IV memo as well.
            ok = text == (value or '').rstrip('\x00')
        elif kind in 'GP':
            ok = text == ''
        else:
            ok = False
        if not ok:
            problems.append('record %d %s (%s): driver %.60r, dbfread %.60r' % (number, name, kind, text, value))
print('\n'.join(problems) if problems else 'ok')
)PY";

// One table to write and what its header must say. The first two members are arguments for
// kWriter; the last two are the bytes expected at offsets 0 and 29 of the finished file.
struct Written {
    const char* kind;
    const char* codePage;
    unsigned char version;
    unsigned char languageDriver;
};

TEST(VmqPeerMatrix, DriverReadsWhatPythonDbfWritesAsDbfreadDoes) {
    // Both modules are required before anything is written, since one script writes the table and
    // the other reads it for comparison.
    REQUIRE_PYTHON_MODULE("dbf");
    REQUIRE_PYTHON_MODULE("dbfread");
    // The comparer formats dates as month/day/year, so the driver has to produce its date texts in
    // that order too.
    MonthFirstDates dates;
    // The language byte follows the code page: 0x03 for cp1252, 0x02 for cp850. "db3" and "clp"
    // share version 0x83, while 0x8B comes from the script's own patch of the finished table, so
    // the check on byte 0 also covers that patch.
    const Written tables[] = {{"db3", "cp1252", 0x83, 0x03},
                              {"db4", "cp850", 0x8B, 0x02},
                              {"clp", "cp850", 0x83, 0x02},
                              {"fp", "cp850", 0xF5, 0x02},
                              {"vfp", "cp1252", 0x30, 0x03}};
    for (const Written& written : tables) {
        // Names the format and code page in each failure message, as all five rows run through the
        // same checks.
        SCOPED_TRACE(std::string(written.kind) + " " + written.codePage);
        ScratchFolder folder;
        // The name must end in a four-character extension: for "db4" the script cuts off the last
        // four characters to find the memo file it rewrites.
        const std::string path = folder.file(std::string("t_") + written.kind + ".dbf");
        // The script prints nothing when it succeeds, so any output counts as a failure. For "db4"
        // it also places each memo reference itself, at offset 69 of the record: the deletion mark
        // and the fields before NOTES, 1 + 20 + 12 + 10 + 5 + 12 + 8 + 1.
        ASSERT_EQ(pythonScript(kWriter, {written.kind, written.codePage, path}), "");
        // The header is checked before the values: with another language byte, the accented texts
        // could be decoded by a different code page and the comparison would mean little.
        const std::string bytes = readFile(path);
        EXPECT_EQ(static_cast<unsigned char>(bytes[0]), written.version);
        EXPECT_EQ(static_cast<unsigned char>(bytes[29]), written.languageDriver);
        const std::string dump = folder.file("texts.txt");
        // Writes the driver's view of the table to a file, each text in hex, so that tabs, line
        // breaks and accented bytes in a value can't disturb the line format.
        ASSERT_TRUE(dumpTexts(path, dump));
        // The comparer decodes the dumped bytes with the encoding dbfread took from the table. N
        // and F values may differ by less than 1e-9, I, B and Y must be equal, and G and P fields
        // must read as empty text. Each mismatch becomes a line of output in place of "ok".
        EXPECT_EQ(pythonScript(kComparer, {path, dump}), "ok\n");
    }
}

// Tables the driver writes: dBASE III in the code pages 1252 (its own choice) and 850 (told), and
// Visual FoxPro with its binary types.
TEST(VmqPeerMatrix, DbfreadAndOgrinfoReadWhatTheDriverWrites) {
    REQUIRE_PYTHON_MODULE("dbfread");
    // The STAMP text below is written month first, so the order must be in force before the driver
    // converts it.
    MonthFirstDates dates;
    struct Case {
        const char* name;
        // 0 leaves the choice to the driver; another number is set just before the table is
        // created.
        std::int32_t codePage;
        std::vector<FieldShape> fields;
        // Hex escapes take as many hex digits as follow, so "\xA5" and "and" have to be separate
        // literals; joined, the "a" would become part of the escape.
        const char* accented;  // in the code page's bytes
        const char* decoded;   // as UTF-8
    };
    // The same letters have different bytes in each code page: 0xE9 is é in 1252, while 0xA5 and
    // 0xA3 are Ñ and ú in 850. A wrong language byte in the header would therefore show as wrong
    // letters. The widths of the binary types are those of their texts, such as 19 for "07/04/1994
    // 13:45:30".
    const Case cases[] = {
        {"ansi.dbf", 0, {{"NAME", kFieldCharacter, 20}, {"NOTES", kFieldMemo, 10}}, "Caf\xE9 M\xFCller", "Café Müller"},
        {"oem.dbf",
         850,
         {{"NAME", kFieldCharacter, 20}, {"NOTES", kFieldMemo, 10}},
         "\xA5"
         "and\xA3",
         "Ñandú"},
        {"fox.dbf",
         1252,
         {{"NAME", kFieldCharacter, 20},
          {"COUNT", kVisualFoxInteger, 11},
          {"RATIO", kVisualFoxDouble, 24},
          {"COST", kVisualFoxCurrency, 21},
          {"STAMP", kVisualFoxDateTime, 19},
          {"NOTES", kFieldMemo, 10}},
         "Caf\xE9",
         "Café"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        // A setting of the driver and not of one table: it must be in place before create() and
        // goes back to 0 afterwards, so the next table starts from the driver's own choice.
        setNewTableCodePage(c.codePage);
        TestTable table(folder.file(c.name));
        ASSERT_EQ(table.create(c.fields), 0);
        setNewTableCodePage(0);
        // Comes after create(), because the memo file's name and format depend on the table.
        newMemoFile(table.memoPath());
        table.blank();
        table.put("NAME", c.accented);
        table.putMemo("NOTES", std::string(c.accented) + " memo");
        // Only the Visual FoxPro case has more than the two text fields, so the field count stands
        // in for the format here and again where the expected line is built.
        if (c.fields.size() > 2) {
            // Values go in as text and the driver turns them into the binary form of each type.
            // 0.1 has no exact binary form, so it also tests that the nearest double is stored.
            table.put("COUNT", "-42");
            table.put("RATIO", "0.1");
            table.put("COST", "12.5");
            table.put("STAMP", "07/04/1994 13:45:30");
        }
        ASSERT_EQ(table.append(), 0);
        // No encoding is passed, so dbfread has to find the code page from the header the driver
        // wrote. The path sits in single quotes inside the Python source and must not contain one
        // itself.
        const std::string out = python("import dbfread\n"
                                       "for r in dbfread.DBF('" +
                                       table.path() + "'): print(repr(list(r.values())))\n");
        // Built as Python prints a list. For "ansi.dbf" the whole line is ['Café Müller', 'Café
        // Müller memo'], with the fields in table order.
        std::string expected = std::string("['") + c.decoded + "', ";
        if (c.fields.size() > 2)
            expected += "-42, 0.1, Decimal('12.5'), datetime.datetime(1994, 7, 4, 13, 45, 30), ";
        expected += std::string("'") + c.decoded + " memo']\n";
        // One exact comparison covers values, Python types and field order: a currency field read
        // as a float would print 12.5 without Decimal and fail.
        EXPECT_EQ(out, expected);
        // This second reader is optional: without it the test still counts through dbfread and
        // isn't skipped.
        if (commandExists("ogrinfo")) {
            // Opened read-only, with error output joined to the result, so that a refusal by the
            // tool appears in the failure message.
            const std::string info = runCommand("ogrinfo -ro -al -q '" + table.path() + "' 2>&1");
            // Looks only for the NAME value, since the rest of the listing is the tool's own
            // layout. The text is compared in UTF-8, so the tool too must have decoded the code
            // page.
            EXPECT_NE(info.find(std::string("NAME (String) = ") + c.decoded), std::string::npos) << info;
        }
    }
}

}  // namespace
