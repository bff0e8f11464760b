#!/usr/bin/python3
"""Writes the legacy data set SALES (.DB, .DD1, .DD2) the Raskovel scenarios convert, and the
structure files the conversion must give for it, into the case folders given."""
import os
import struct
import sys

FILLER = b'\xee'
ENTRIES = [('CUSTOMERS.DAT', 0x0102), ('ORDERS.DAT', -3)]
RECORDS = [(1, 'NAME', 'Customer name  ', 'C', 'X(20)'),
           (1, 'NOTES', 'Notes', 'M', 'X(10)'),
           (2, 'ORDERNO', 'Order number', 'N', '9(6)  '),
           (5, 'LOST', '', 'C', '')]  # names no entry: skipped


def text(s, width):
    b = bytes([len(s)]) + s.encode('latin-1')
    return b + FILLER * (width - len(b))


def converted(s, width):
    kept = s.rstrip(' ').encode('latin-1')
    return kept + b'\0' * (len(s) + 1 - len(kept)) + FILLER * (width - len(s) - 1)


def dictionary():
    words = [w for _, w in ENTRIES] + [0] * (16 - len(ENTRIES))
    return (struct.pack('<h', len(ENTRIES)) + FILLER * 6 + struct.pack('<16h', *words) +
            b''.join(text(name, 15) for name, _ in ENTRIES))


def record(entry, first, second, code, picture, convert=False):
    t = converted if convert else text
    pic = t(picture, 81)
    if convert and code == 'M':
        pic = b'4X\0' + pic[3:]
    r = bytes([entry]) + t(first, 21) + t(second, 24) + code.encode() + pic
    assert len(r) == 128
    return r


def structure_file(k):
    header = struct.pack('<i', ENTRIES[k - 1][1])
    return header + b''.join(record(*r, convert=True) for r in RECORDS if r[0] == k)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.write(data)


for case in sys.argv[1:]:
    write(os.path.join(case, 'files/data/SALES.DB'), b'')
    write(os.path.join(case, 'files/data/SALES.DD1'), dictionary())
    write(os.path.join(case, 'files/data/SALES.DD2'), b''.join(record(*r) for r in RECORDS))
    write(os.path.join(case, 'expected_files/data/CUSTOMER.N5X'), structure_file(1))
    write(os.path.join(case, 'expected_files/data/ORDERS.N5X'), structure_file(2))
