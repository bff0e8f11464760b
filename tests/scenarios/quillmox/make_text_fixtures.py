#!/usr/bin/python3
"""Writes the input fixtures of the text scenarios (the tables with Debian's python3-dbf, the texts
byte for byte). Usage: make_text_fixtures.py SCENARIOS_DIR (tests/scenarios/quillmox)."""
import os
import sys

import dbf

root = sys.argv[1]


def files(case):
    path = os.path.join(root, case, "files")
    os.makedirs(path, exist_ok=True)
    return path


def write(case, name, data):
    with open(os.path.join(files(case), name), "wb") as out:
        out.write(data)


def table(case, name, fields, rows, codepage="cp1252"):
    path = os.path.join(files(case), name)
    for ext in (".dbf", ".dbt"):
        if os.path.exists(path[:-4] + ext):
            os.remove(path[:-4] + ext)
    t = dbf.Table(path, fields, dbf_type="db3", codepage=codepage)
    t.open(dbf.READ_WRITE)
    for row in rows:
        t.append(row)
    t.close()


# A CSV as a spreadsheet writes it: a byte order mark, CR LF between records, LF inside quoted cells,
# quotes only where a cell needs them, the names on the first line.
write("spreadsheet_csv_new_table", "people.csv",
      "\ufeffNAME,CITY,NOTES\r\n"
      "Zoë,Köln,\"first line\nsecond line\"\r\n"
      "\"Smith, J\",Paris,\"He said \"\"hi\"\"\"\r\n"
      "Ana,São Paulo,\r\n".encode("utf-8"))
write("spreadsheet_csv_new_table", "people.asd", b'0,"165001')
# Back out: UTF-8 with the names line.
write("table_to_csv_with_names", "people.asd", b'0,"165001')

# A table in code page 850 into a UTF-8 text.
table("dos_table_to_utf8_csv", "dos.dbf", "NAME C(10)",
      [("Müller",), ("Ørsted",), ("Señor",)], codepage="cp850")
write("dos_table_to_utf8_csv", "dos.asd", b'0,"065001')

# Memos of several lines into a CSV and back into a table with a memo field.
memos = [(1, "line one\r\nline two"), (2, "single"), (3, 'a "quoted" word\r\n\r\nafter a blank line'),
         (4, "comma, inside\nand a lone LF")]
table("memo_table_to_csv", "notes.dbf", "ID N(3,0); NOTES M", memos)
write("memo_table_to_csv", "notes.asd", b'0,"11252')
table("memo_csv_to_table", "back.dbf", "ID N(3,0); NOTES M", [])
write("memo_csv_to_table", "notes.asd", b'0,"11252')

# Fixed-length type words in every spelling.
write("fixed_length_type_words", "fixed.asf",
      b"NAME 6 c\r\nTOWN 6 Char\r\nNOTE 4 CHARACTER\r\nAGE 3 n\r\nQTY 3 Num\r\nPRICE 6 numeric\r\n"
      b"RATE 4 f\r\nSCORE 4 Float\r\nBORN 8 D\r\nSEEN 10 date\r\nOK 1 L\r\nPAID 1 logical\r\n")
widths = [6, 6, 4, 3, 3, 6, 4, 4, 8, 10, 1, 1]
rows = [["Ann", "Leeds", "Tall", "42", "7", "1250", "15", "999", "18151210", "12/10/1815", "T", "F"],
        ["Bob", "York", "Shor", "9", "123", "300", "2", "1", "", "31/12/1993", "F", "T"]]
numeric = {3, 4, 5, 6, 7}
lines = b""
for row in rows:
    line = "".join(v.rjust(w) if i in numeric else v.ljust(w) for i, (v, w) in enumerate(zip(row, widths)))
    lines += line.encode("ascii") + b"\r\n"
write("fixed_length_type_words", "fixed.txt", lines)
