#!/usr/bin/python3
# Writes a dBASE III table of many records (NAME C(20), AMOUNT N(10,2)), large enough for a transfer
# to keep its meter on screen for a while. Usage: make_big_table.py FILE RECORDS
import struct
import sys

path, count = sys.argv[1], int(sys.argv[2])
fields = [(b'NAME', b'C', 20, 0), (b'AMOUNT', b'N', 10, 2)]
record_length = 1 + sum(f[2] for f in fields)
header_length = 32 + 32 * len(fields) + 1
with open(path, 'wb') as out:
    out.write(struct.pack('<BBBBIHH20x', 3, 126, 1, 1, count, header_length, record_length))
    for name, kind, length, decimals in fields:
        out.write(struct.pack('<11sc4xBB14x', name, kind, length, decimals))
    out.write(b'\r')
    for i in range(count):
        out.write(b' ' + (b'CUSTOMER %06d' % i).ljust(20) + (b'%.2f' % (i * 1.25)).rjust(10))
    out.write(b'\x1a')
