#!/usr/bin/env python3
"""Usage: include_layers_test.py SOURCE_ROOT

Fails when a source file of the tree (tests and benchmarks aside) includes a header that the table
"What each folder builds on" of docs/architecture.md does not allow it: a folder includes its own
headers, those of the folders (or the single headers) its row names, and of what those build on in
turn. Before the sources, it checks that the table refuses the includes that must never pass."""
import pathlib
import re
import sys

TABLE_HEADING = "## What each folder builds on"

# The folders of the system's code; tests and benchmarks include what they test or time.
SOURCE_FOLDERS = ["contract", "platform", "resources", "common", "quillmox", "raskovel", "plugins"]

# Includes the table must refuse, each with the file that would make it.
STRAY_INCLUDES = [
    ("quillmox/table/data_table.cpp", "quillmox/ascii/ascii_table.h"),
    ("quillmox/file_choice/file_choice.cpp", "quillmox/transfer/transfer_job.h"),
    ("platform/library/library.cpp", "platform/profile/profile.h"),
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)
NAME = re.compile(r"`([^`]+)`")


def read_table(architecture):
    """The rows of the table: each folder with the folders and headers its row names."""
    lines = architecture.read_text().splitlines()
    start = lines.index(TABLE_HEADING)
    rows = {}
    in_table = False
    for line in lines[start + 1:]:
        if not line.startswith("|"):
            if in_table:
                break
            continue
        in_table = True
        cells = [cell.strip() for cell in line.strip("|").split("|")]
        folders, named = NAME.findall(cells[0]), NAME.findall(cells[1])
        for folder in folders:
            rows[folder] = named
    return rows


def allowed_by(rows):
    """For each folder, the folders and single headers it may include."""
    allowed = {}
    for folder in rows:
        reached, waiting = set(), [folder]
        while waiting:
            for name in rows.get(waiting.pop(), []):
                if name not in reached:
                    reached.add(name)
                    if not name.endswith(".h"):
                        waiting.append(name)
        allowed[folder] = reached
    return allowed


def fault_of(allowed, path, header):
    folder = str(pathlib.PurePosixPath(path).parent)
    included = str(pathlib.PurePosixPath(header).parent)
    if included == folder:
        return None
    if folder not in allowed:
        return f"{folder} has no row in the table"
    if included in allowed[folder] or header in allowed[folder]:
        return None
    return f"{folder} does not build on {included}"


def main():
    root = pathlib.Path(sys.argv[1])
    allowed = allowed_by(read_table(root / "docs" / "architecture.md"))
    faults = [f"the table lets {path} include {header}" for path, header in STRAY_INCLUDES
              if fault_of(allowed, path, header) is None]
    sources = [p for top in SOURCE_FOLDERS for p in sorted((root / top).rglob("*")) if p.suffix in (".cpp", ".h")]
    for source in sources:
        path = source.relative_to(root).as_posix()
        for header in INCLUDE.findall(source.read_text(errors="replace")):
            fault = fault_of(allowed, path, header)
            if fault:
                faults.append(f"{path}: {header}: {fault}")
    for fault in faults:
        print(fault, file=sys.stderr)
    if not sources:
        print("no sources found", file=sys.stderr)
        return 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
