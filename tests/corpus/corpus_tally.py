#!/usr/bin/python3
"""Reads every table and CSV file of a corpus folder through Quillmox and tallies what reads right.

Usage: corpus_tally.py QUILLMOX [CORPORA] [--verbose]

CORPORA is a folder of tables (.dbf with their memo files) and CSV files taken from other projects'
test folders; it defaults to $FERNWICK_CORPORA. Without the folder, or without Debian's dbfread, the
script ends with 77 (skipped).

Each table is checked twice:
  read  the table converted to a UTF-8 CSV file with a header line reads as dbfread reads the table
        (each value trimmed of the blanks around it, as a delimited text writes character values;
        memos whole);
  copy  the table converted into a new table has the same field names, types, lengths and decimals
        and reads back with the same values, memos byte for byte; a later field of a name an earlier
        one has is named apart (NAME_1), as no table holds two fields of one name.
Each CSV file is checked twice as well:
  read  the file converted to another CSV file reads as Python's csv module reads the file;
  copy  the file converted into a new table reads back, through dbfread, with the same values.

Where dbfread reads a table wrongly, the format decides, and the script reads it so itself: dBASE IV
memos (dbfread takes 8 bytes too many and a block size of 512), level 7 tables (which dbfread cannot
read), Visual FoxPro nulls and variable-length fields (dbfread does not look at _NullFlags), and a
character value that starts with a zero byte (empty, where dbfread keeps what follows).

The script ends with 0 when every case reads right, else 1, after the tally.
"""
import csv
import datetime
import io
import os
import shutil
import struct
import subprocess
import sys
import tempfile

try:
    import dbfread
    from dbfread.field_parser import FieldParser
    from dbfread.memo import BinaryMemo
except ImportError:
    print('dbfread is not installed for this python3: skipped')
    sys.exit(77)

SKIPPED = 77
TABLE_EXTENSIONS = ('.dbf',)
MEMO_EXTENSIONS = ('.dbt', '.fpt')
VISUAL_FOX = (0x30, 0x31, 0x32)
LEVEL7 = (0x04, 0x8C)
DATE_TEXT = '%m/%d/%Y'
TIMESTAMP_TEXT = '%m/%d/%Y %H:%M:%S'
BLANKS = ' \t\n\r\x0b\x0c'


class Mismatch(Exception):
    pass


# --- Tables as the format stores them -------------------------------------------------------------

class Field:
    def __init__(self, name, type_letter, length, decimals, flags, offset):
        self.name = name
        self.type = type_letter
        self.length = length
        self.decimals = decimals
        self.flags = flags
        self.offset = offset
        self.null_bit = None
        self.length_bit = None

    def shape(self):
        return (self.name, self.type, self.length, self.decimals)


class Table:
    """A table's header and records as its bytes hold them."""

    def __init__(self, path):
        self.path = path
        data = open(path, 'rb').read()
        self.version = data[0]
        self.count = struct.unpack('<I', data[4:8])[0]
        self.header_length, self.record_length = struct.unpack('<HH', data[8:12])
        self.language_driver = data[29]
        self.level7 = self.version in LEVEL7
        self.visual_fox = self.version in VISUAL_FOX
        self.stray_decimals = False
        self.fields = self._fields(data)
        self._null_bits()
        self.records = []
        at = self.header_length
        for _ in range(self.count):
            record = data[at:at + self.record_length]
            if len(record) < self.record_length:
                break
            self.records.append(record)
            at += self.record_length

    def _fields(self, data):
        return self._fields_to(data, self.header_length - (263 if self.visual_fox else 0))

    def _fields_to(self, data, end):
        first, step = (68, 48) if self.level7 else (32, 32)
        fields = []
        offset = 1
        at = first
        while at + step <= end and data[at] not in (0x0D, 0):
            d = data[at:at + step]
            if self.level7:
                name, letter, length, decimals, flags = d[:32], d[32], d[33], d[34], 0
            else:
                name, letter, length, decimals, flags = d[:11], d[11], d[16], d[17], d[18]
            name = name.split(b'\0')[0].decode('latin-1')
            letter = chr(letter).upper()
            if letter == 'C' and not self.visual_fox and not self.level7:
                length |= decimals << 8
                decimals = 0
            fields.append(Field(name, letter, length, decimals, flags, offset))
            offset += length
            at += step
        if offset != self.record_length:
            # A stray decimals byte of a character field, not the high byte of a long one (which
            # dbfread takes for one).
            self.stray_decimals = True
            offset = 1
            for field in fields:
                if field.type == 'C' and field.length > 255:
                    field.length &= 0xFF
                field.offset = offset
                offset += field.length
        if offset != self.record_length and self.visual_fox and end != self.header_length:
            # A Visual FoxPro header without room for its backlink area.
            self.header_length_read = True
            return self._fields_to(data, self.header_length)
        return fields

    def _null_bits(self):
        bit = 0
        for field in self.fields:
            if field.type == '0' or not self.visual_fox:
                continue
            if field.type in 'VQ':
                field.length_bit = bit
                bit += 1
            if field.flags & 0x02:
                field.null_bit = bit
                bit += 1

    def shown_fields(self):
        return [f for f in self.fields if f.type != '0']

    def null_flags(self, record):
        for field in self.fields:
            if field.type == '0':
                return record[field.offset:field.offset + field.length]
        return b''

    def is_null(self, field, record, bit):
        if bit is None:
            return False
        flags = self.null_flags(record)
        return len(flags) > bit // 8 and (flags[bit // 8] >> (bit % 8)) & 1 == 1

    def code_page(self):
        table = {0x01: 'cp437', 0x02: 'cp850', 0x03: 'cp1252', 0x57: 'cp1252', 0x58: 'cp1252',
                 0x59: 'cp1252', 0x64: 'cp852', 0x65: 'cp866', 0x7A: 'cp936', 0x4D: 'cp936',
                 0xC8: 'cp1250', 0xC9: 'cp1251', 0x26: 'cp866', 0x1B: 'cp437', 0x7D: 'cp1255'}
        if self.language_driver in table:
            return table[self.language_driver]
        cpg = companion(self.path, '.cpg')
        if cpg:
            word = open(cpg, 'rb').read().decode('ascii', 'replace').strip().upper()
            if word in ('UTF-8', 'UTF8'):
                return 'utf-8'
            digits = ''.join(c for c in word if c.isdigit())
            if digits:
                return 'cp' + digits
        return 'cp1252'


def companion(path, extension):
    folder, name = os.path.split(path)
    stem = os.path.splitext(name)[0].lower()
    for other in sorted(os.listdir(folder or '.')):
        if os.path.splitext(other)[0].lower() == stem and os.path.splitext(other)[1].lower() == extension:
            return os.path.join(folder, other)
    return None


def memo_file_kind(path):
    if path.lower().endswith('.fpt'):
        return 'fox'
    header = open(path, 'rb').read(512)
    if len(header) > 16 and header[16] == 0x03:
        return 'dbase3'
    block = struct.unpack('<H', header[20:22])[0] if len(header) >= 22 else 0
    return 'dbase4' if block else 'dbase3'


def read_memo(path, number):
    """A memo's bytes as the format keeps them: (bytes, binary) or None."""
    if number <= 0 or path is None:
        return None
    data = open(path, 'rb').read()
    kind = memo_file_kind(path)
    if kind == 'fox':
        block = struct.unpack('>H', data[6:8])[0]
        at = number * block
        memo_type, length = struct.unpack('>II', data[at:at + 8])
        return data[at + 8:at + 8 + length], memo_type != 1
    if kind == 'dbase4':
        block = struct.unpack('<H', data[20:22])[0]
        at = number * block
        if data[at:at + 4] == b'\xff\xff\x08\x00':
            length = struct.unpack('<I', data[at + 4:at + 8])[0]
            return data[at + 8:at + length], False
    at = number * 512
    end = data.find(b'\x1a', at)
    return data[at:end if end >= 0 else len(data)], False


def memo_number(field, raw):
    if len(raw) == 4:
        return struct.unpack('<I', raw)[0]
    text = raw.strip(b' \0')
    return int(text) if text.isdigit() else 0


def level7_value(field, raw):
    """The value of a level 7 binary field: big-endian, sign bit inverted."""
    if field.type in 'I+':
        if raw == b'\0' * 4:
            return None
        return struct.unpack('>I', raw)[0] ^ 0x80000000 if raw[0] & 0x80 else \
            struct.unpack('>I', raw)[0] - 0x80000000
    if field.type == 'O':
        if raw == b'\0' * 8:
            return None
        bits = struct.unpack('>Q', raw)[0]
        bits = bits ^ 0x8000000000000000 if bits & 0x8000000000000000 else ~bits & 0xFFFFFFFFFFFFFFFF
        return struct.unpack('>d', struct.pack('>Q', bits))[0]
    if field.type == '@':
        if raw == b'\0' * 8:
            return None
        milliseconds = struct.unpack('>d', raw)[0]
        day = int(milliseconds // 86400000)
        seconds = int(milliseconds % 86400000) // 1000
        return datetime.datetime.fromordinal(day) + datetime.timedelta(seconds=seconds)
    raise Mismatch('no level 7 reading for ' + field.type)


class Parser(FieldParser):
    """dbfread's reading, but for values it refuses: those come back as their bytes."""

    def parse(self, field, data):
        try:
            return super().parse(field, data)
        except ValueError:
            return Unreadable(data)


class Unreadable(bytes):
    pass


def expected_values(table, memo):
    """The values of every live record, field by field, as dbfread gives them, but where the format
    says otherwise (the module's comment)."""
    peer = None
    if not table.level7 and not table.stray_decimals:
        try:
            peer = list(dbfread.DBF(table.path, encoding=table.code_page(), char_decode_errors='replace',
                                    parserclass=Parser, ignore_missing_memofile=True,
                                    recfactory=lambda items: [value for _, value in items]))
        except Exception as error:  # dbfread refuses the table: read as the format says
            peer = None
            if '--verbose' in sys.argv:
                print('  dbfread cannot read %s (%s)' % (table.path, error))
    rows = []
    live = [r for r in table.records if r[0:1] != b'*']
    for index, record in enumerate(live):
        row = []
        peer_row = peer[index] if peer is not None and index < len(peer) else None
        for place, field in enumerate(table.fields):
            if field.type == '0':
                continue
            raw = record[field.offset:field.offset + field.length]
            value = own_value(table, field, raw) if peer_row is None else peer_row[place]
            row.append(format_value(table, field, raw, record, value, memo))
        rows.append(row)
    return rows


def own_value(table, field, raw):
    """A value as the format stores it, for a table dbfread cannot read."""
    if table.level7 and field.type in 'IO+@':
        return level7_value(field, raw)
    if field.type == 'D':
        try:
            return datetime.date(int(raw[:4]), int(raw[4:6]), int(raw[6:8]))
        except ValueError:
            return None if raw.strip(b' 0') == b'' else Unreadable(raw)
    if field.type in 'NF':
        text = raw.strip()
        try:
            return float(text) if text else None
        except ValueError:
            return Unreadable(raw)
    if field.type == 'L':
        return {b'T': True, b'Y': True, b'F': False, b'N': False, b' ': None, b'?': None}.get(
            raw[:1].upper(), Unreadable(raw))
    return Unreadable(raw)


def format_value(table, field, raw, record, value, memo):
    """The text the value is expected to read as, or a float for a number."""
    encoding = table.code_page()
    if table.is_null(field, record, field.null_bit):
        return ''
    letter = field.type
    if letter == 'C' or (letter in 'VQ'):
        if letter in 'VQ' and table.is_null(field, record, field.length_bit):
            raw = raw[:raw[-1]]
        if raw[:1] == b'\0':
            return ''
        text = raw.rstrip(b'\0 ').replace(b'\0', b' ')
        return text.decode(encoding, 'replace').replace('\ufffd', '?').strip(BLANKS)
    if letter in 'MGPB' and not (letter == 'B' and table.visual_fox):
        memo_value = read_memo(memo, memo_number(field, raw))
        if memo_value is None:
            return ''
        data, binary = memo_value
        if binary or letter != 'M':
            return ''
        return data.decode(encoding, 'replace').replace('\ufffd', '?')
    if letter in 'IO+@' and table.level7 or letter == 'O':
        value = level7_value(field, raw)
    if letter in 'NF' and raw.strip() and not raw.strip().strip(b'*'):
        return raw.strip().decode('ascii')  # the overflow mark, which dbfread reads as no number
    if isinstance(value, Unreadable):
        if letter == 'D':
            return ''
        return bytes(value).rstrip(b'\0 ').decode(encoding, 'replace').strip(BLANKS)
    if value is None:
        return ''
    if isinstance(value, bool):
        return 'T' if value else 'F'
    if isinstance(value, datetime.datetime):
        return value.strftime(TIMESTAMP_TEXT)
    if isinstance(value, datetime.date):
        return value.strftime(DATE_TEXT)
    if isinstance(value, (int, float)) or type(value).__name__ == 'Decimal':
        return float(value)
    if isinstance(value, str):
        return value.strip(BLANKS)
    return bytes(value).decode(encoding, 'replace')


def difference(got, expected):
    """A mismatch shown where it starts."""
    if isinstance(expected, float):
        return '%r read, %r expected' % (got[:60], expected)
    at = next((i for i, (a, b) in enumerate(zip(got, expected)) if a != b), min(len(got), len(expected)))
    start = max(0, at - 20)
    return '%r read, %r expected (from character %d of %d and %d)' % (
        got[start:at + 40], expected[start:at + 40], at, len(got), len(expected))


def same(expected, text):
    if isinstance(expected, float):
        try:
            return text.strip() != '' and abs(float(text) - expected) <= 1e-9 * max(1.0, abs(expected))
        except ValueError:
            return False
    if expected in ('T', 'F') and len(text) == 1:
        return {'T': 'TtYy', 'F': 'FfNn'}[expected].find(text) >= 0
    return expected == text


# --- Quillmox --------------------------------------------------------------------------------------

class Quillmox:
    def __init__(self, program, scratch):
        self.program = program
        self.settings = os.path.join(scratch, 'settings')
        self.runtime = os.path.join(scratch, 'runtime')
        os.makedirs(self.settings)
        os.makedirs(self.runtime, mode=0o700)
        with open(os.path.join(self.settings, 'WIN.INI'), 'w') as ini:
            ini.write('[intl]\r\niDate=0\r\n')

    def convert(self, folder, *words):
        env = dict(os.environ, FERNWICK_WINDIR=self.settings, XDG_RUNTIME_DIR=self.runtime,
                   LC_ALL='C.UTF-8')
        for name in ('DISPLAY', 'WAYLAND_DISPLAY', 'FERNWICK_SCRIPT', 'FERNWICK_UI'):
            env.pop(name, None)
        done = subprocess.run([self.program, '--convert'] + list(words), cwd=folder, env=env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        return done.returncode, done.stderr.decode('utf-8', 'replace')


def read_csv(path, encoding='utf-8'):
    data = open(path, 'rb').read()
    if data[:2] in (b'\xff\xfe', b'\xfe\xff'):
        encoding = 'utf-16'
    for each in (encoding, 'cp1252'):
        try:
            text = data.decode(each)
            break
        except UnicodeDecodeError:
            continue
    if text.startswith('\ufeff'):
        text = text[1:]
    return list(csv.reader(io.StringIO(text, newline='')))


def check_table_read(quillmox, folder, table, memo):
    code, errors = quillmox.convert(folder, 't.dbf', 'read.csv', '--header', '--separator', 'comma',
                                    '--delimiter', 'quote', '--charset', 'utf8')
    if code != 0:
        raise Mismatch('conversion to text ended with %d: %s' % (code, errors.strip()[:200]))
    rows = read_csv(os.path.join(folder, 'read.csv'))
    shown = table.shown_fields()
    if not rows:
        raise Mismatch('no header line')
    if len(rows[0]) != len(shown):
        raise Mismatch('%d fields read, %d in the table' % (len(rows[0]), len(shown)))
    expected = expected_values(table, memo)
    got = rows[1:]
    if len(got) != len(expected):
        raise Mismatch('%d records read, %d live in the table' % (len(got), len(expected)))
    for number, (want, have) in enumerate(zip(expected, got), 1):
        for field, w, h in zip(shown, want, have):
            if not same(w, h):
                raise Mismatch('record %d, %s: %s' % (number, field.name, difference(h, w)))


def memo_bytes(table, memo, field, record):
    raw = record[field.offset:field.offset + field.length]
    value = read_memo(memo, memo_number(field, raw))
    return None if value is None else value[0]


LONGEST_NAME = 11  # the characters of a field name the xBase driver gives the program


def named_apart(fields):
    """The names the program gives a table's fields: one that an earlier field has goes by the name
    with _1, _2, ... after it, the first that no field has in any case, cut to fit LONGEST_NAME, as a
    new table names the fields it is given; a table cannot hold two fields of one name."""
    names = [f.name for f in fields]
    for i in range(1, len(names)):
        given = names[i]
        if not given or given not in names[:i]:
            continue
        suffix = 1
        while True:
            tail = '_%d' % suffix
            name = given[:LONGEST_NAME - len(tail)] + tail
            if all(name.lower() != other.lower() for other in names):
                break
            suffix += 1
        names[i] = name
    return names


def check_table_copy(quillmox, folder, table, memo):
    code, errors = quillmox.convert(folder, 't.dbf', 'copy.dbf')
    if code != 0:
        raise Mismatch('copy ended with %d: %s' % (code, errors.strip()[:200]))
    copy = Table(os.path.join(folder, 'copy.dbf'))
    copy_memo = companion(copy.path, '.fpt') or companion(copy.path, '.dbt')
    want = [(name,) + f.shape()[1:] for name, f in zip(named_apart(table.fields), table.fields)]
    have = [f.shape() for f in copy.fields]
    if want != have:
        raise Mismatch('fields %s copied as %s' % (differences(want, have)))
    if table.code_page() != copy.code_page():
        raise Mismatch('code page %s copied as %s' % (table.code_page(), copy.code_page()))
    live = [r for r in table.records if r[0:1] != b'*']
    if len(live) != len(copy.records):
        raise Mismatch('%d records copied, %d live in the table' % (len(copy.records), len(live)))
    for number, (old, new) in enumerate(zip(live, copy.records), 1):
        for a, b in zip(table.fields, copy.fields):
            if a.type in 'MGPW' or (a.type == 'B' and not table.visual_fox):
                if memo_bytes(table, memo, a, old) != memo_bytes(copy, copy_memo, b, new) and \
                        (memo_bytes(table, memo, a, old) or b'') != (memo_bytes(copy, copy_memo, b, new) or b''):
                    raise Mismatch('record %d, memo %s not copied byte for byte' % (number, a.name))
                continue
            if a.type in '+' or (a.type == 'I' and a.flags & 0x0C == 0x0C):
                continue  # numbered by the new table
            if old[a.offset:a.offset + a.length] != new[b.offset:b.offset + b.length]:
                raise Mismatch('record %d, %s: %r copied as %r' % (
                    number, a.name, old[a.offset:a.offset + a.length][:40], new[b.offset:b.offset + b.length][:40]))


def differences(want, have):
    for a, b in zip(want, have):
        if a != b:
            return (a, b)
    return (want[len(have):] or '-', have[len(want):] or '-')


# --- CSV files --------------------------------------------------------------------------------------

def csv_expected(path):
    """The records of a CSV file with a header line as Python's csv reads them, each made as long as
    the header: missing values empty, extra ones given to the last field with their separators."""
    rows = read_csv(path)
    while rows and not any(rows[0]):
        rows.pop(0)
    if not rows:
        return [], []
    header, records = rows[0], rows[1:]
    while records and not records[-1]:
        records.pop()
    fixed = []
    for row in records:
        # Values past the fields go to the last one with their separators, unless they are all
        # empty, as trailing separators leave them. A zero byte, which no value holds, reads as "?".
        if len(row) > len(header) and any(row[len(header):]):
            row = row[:len(header) - 1] + [','.join(row[len(header) - 1:])]
        row = [value.replace('\0', '?') for value in row[:len(header)]]
        fixed.append(row + [''] * (len(header) - len(row)))
    return header, fixed


def check_csv_read(quillmox, folder):
    code, errors = quillmox.convert(folder, 't.csv', 'read.csv', '--header')
    header, expected = csv_expected(os.path.join(folder, 't.csv'))
    if not header:
        if code == 0 or 'field' in errors.lower():
            return
        raise Mismatch('a file without fields ended with %d: %s' % (code, errors.strip()[:200]))
    if code != 0:
        raise Mismatch('conversion ended with %d: %s' % (code, errors.strip()[:200]))
    rows = read_csv(os.path.join(folder, 'read.csv'))
    got = rows[1:]
    if len(got) != len(expected):
        raise Mismatch('%d records read, %d expected' % (len(got), len(expected)))
    for number, (want, have) in enumerate(zip(expected, got), 1):
        have = have + [''] * (len(want) - len(have))
        for w, h in zip(want, have):
            if w.strip(BLANKS) != h:
                raise Mismatch('record %d: %r read, %r expected' % (number, h[:60], w[:60]))


def check_csv_copy(quillmox, folder):
    header, expected = csv_expected(os.path.join(folder, 't.csv'))
    code, errors = quillmox.convert(folder, 't.csv', 'copy.dbf', '--header')
    if not header:
        return
    if code != 0:
        raise Mismatch('copy ended with %d: %s' % (code, errors.strip()[:200]))
    copy = list(dbfread.DBF(os.path.join(folder, 'copy.dbf'), encoding=Table(os.path.join(folder, 'copy.dbf'))
                            .code_page(), char_decode_errors='replace'))
    if len(copy) != len(expected):
        raise Mismatch('%d records copied, %d expected' % (len(copy), len(expected)))
    for number, (want, have) in enumerate(zip(expected, copy), 1):
        for w, h in zip(want, have.values()):
            # The new table is marked Windows ANSI: a character it lacks is stored as "?".
            w = w.strip(BLANKS)[:254].encode('cp1252', 'replace').decode('cp1252')
            h = (h or '').strip(BLANKS)
            if w.replace('\ufffd', '?') != h.replace('\ufffd', '?'):
                raise Mismatch('record %d: %r copied as %r' % (number, w[:60], h[:60]))


# --- The tally --------------------------------------------------------------------------------------

def cases(corpora):
    for folder, _, names in sorted(os.walk(corpora)):
        for name in sorted(names):
            path = os.path.join(folder, name)
            if name.lower().endswith(TABLE_EXTENSIONS) or name.lower().endswith('.csv'):
                yield path


def run_case(quillmox, scratch, path):
    folder = tempfile.mkdtemp(dir=scratch)
    results = []
    if path.lower().endswith('.csv'):
        shutil.copy(path, os.path.join(folder, 't.csv'))
        checks = [('read', lambda: check_csv_read(quillmox, folder)),
                  ('copy', lambda: check_csv_copy(quillmox, folder))]
    else:
        shutil.copy(path, os.path.join(folder, 't.dbf'))
        for extension in MEMO_EXTENSIONS + ('.cpg',):
            found = companion(path, extension)
            if found:
                shutil.copy(found, os.path.join(folder, 't' + extension))
        try:
            table = Table(os.path.join(folder, 't.dbf'))
        except Exception as error:
            return [('read', 'not a table: %s' % error)]
        memo = companion(table.path, '.fpt') or companion(table.path, '.dbt')
        checks = [('read', lambda: check_table_read(quillmox, folder, table, memo)),
                  ('copy', lambda: check_table_copy(quillmox, folder, table, memo))]
    for name, check in checks:
        try:
            check()
            results.append((name, None))
        except Mismatch as error:
            results.append((name, str(error)))
        except Exception as error:
            results.append((name, 'the check failed: %r' % error))
    shutil.rmtree(folder)
    return results


def main():
    words = [w for w in sys.argv[1:] if not w.startswith('--')]
    if not words:
        print(__doc__)
        return 2
    program = os.path.abspath(words[0])
    corpora = words[1] if len(words) > 1 else os.environ.get('FERNWICK_CORPORA', '')
    if not corpora or not os.path.isdir(corpora):
        print('no corpus folder (FERNWICK_CORPORA): skipped')
        return SKIPPED
    scratch = tempfile.mkdtemp()
    try:
        quillmox = Quillmox(program, scratch)
        passed = failed = 0
        for path in cases(corpora):
            for check, problem in run_case(quillmox, scratch, path):
                if problem is None:
                    passed += 1
                    if '--verbose' in sys.argv:
                        print('ok    %-5s %s' % (check, os.path.relpath(path, corpora)))
                else:
                    failed += 1
                    print('FAIL  %-5s %s: %s' % (check, os.path.relpath(path, corpora), problem))
        print('%d of %d checks read right' % (passed, passed + failed))
        return 0 if failed == 0 else 1
    finally:
        shutil.rmtree(scratch)


if __name__ == '__main__':
    sys.exit(main())
