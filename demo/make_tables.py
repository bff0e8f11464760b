#!/usr/bin/python3
# Writes the small xBase tables of the demo and of Quillmox's end-to-end cases, with Debian's
# python3-dbf: CUST.DBF (a character, a date, a memo and a numeric field, three records), ORDERS.DBF
# (two of CUST's field names and one of its own, empty) and OTHER.DBF (no name in common with CUST).
# Usage: make_tables.py FOLDER
import datetime
import os
import sys

import dbf


def table(folder, name, fields, records=()):
    path = os.path.join(folder, name)
    t = dbf.Table(path, fields, dbf_type='db3')
    t.open(dbf.READ_WRITE)
    for record in records:
        t.append(record)
    t.close()


folder = sys.argv[1]
table(folder, 'cust.dbf', 'NAME C(12); BORN D; NOTES M; AMOUNT N(8,2)', [
    ('Ada Lovelace', datetime.date(1815, 12, 10), 'Wrote the first program', 12.5),
    ('Alan Turing', datetime.date(1912, 6, 23), 'On computable numbers', 300.0),
    ('Grace Hopper', datetime.date(1906, 12, 9), 'COBOL; found a real bug', 7.25),
])
table(folder, 'orders.dbf', 'NAME C(12); CITY C(10); BORN D')
table(folder, 'other.dbf', 'CUSTNAME C(12); OTHERNAME C(12); CODE C(5); STAMP C(10); BORNDATE D')
