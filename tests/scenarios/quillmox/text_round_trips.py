#!/usr/bin/python3
"""Peers read the text scenarios' files value for value: what went into a table or a CSV comes back
out as it went in, read by Python's csv module and by python3-dbfread. Exits with 77 (skipped) when
dbfread is missing. Usage: text_round_trips.py SCENARIOS_DIR (tests/scenarios/quillmox)."""
import csv
import io
import os
import sys

try:
    import dbfread
except ImportError:
    sys.exit(77)

root = sys.argv[1]
failures = []


def path(case, kind, name):
    return os.path.join(root, case, kind, name)


def csv_rows(file_name, encoding):
    with open(file_name, encoding=encoding, newline="") as text:
        return [row for row in csv.reader(text)]


def table_rows(file_name):
    table = dbfread.DBF(file_name)
    rows = [[field.name for field in table.fields]]
    for record in table:
        rows.append(["" if value is None else str(value) for value in record.values()])
    return rows


def same(what, got, want):
    if got != want:
        failures.append(f"{what}:\n  got  {got!r}\n  want {want!r}")


# A spreadsheet's CSV into a new table marked Windows ANSI and back into a CSV with the names line.
spreadsheet = csv_rows(path("spreadsheet_csv_new_table", "files", "people.csv"), "utf-8-sig")
made = path("spreadsheet_csv_new_table", "expected_files", "people.dbf")
same("spreadsheet CSV into the new table", table_rows(made), spreadsheet)
with open(made, "rb") as table:
    same("the new table's code page mark", table.read(30)[29], 0x03)
same("the table back into a CSV",
     csv_rows(path("table_to_csv_with_names", "expected_files", "people.csv"), "utf-8"), spreadsheet)

# Memos of several lines into a CSV and back into a table.
memos = table_rows(path("memo_table_to_csv", "files", "notes.dbf"))
same("memos in the CSV", csv_rows(path("memo_table_to_csv", "expected_files", "notes.csv"), "cp1252"), memos)
same("memos back in a table", table_rows(path("memo_csv_to_table", "expected_files", "back.dbf")), memos)

# A table in code page 850 into a UTF-8 CSV.
dos = table_rows(path("dos_table_to_utf8_csv", "files", "dos.dbf"))
same("code page 850 into UTF-8", [["NAME"]] + csv_rows(path("dos_table_to_utf8_csv", "expected_files", "dos.csv"), "utf-8"),
     dos)

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
