#!/usr/bin/env python3
"""Usage: include_layers_test.py SOURCE_ROOT

Fails when a source file of the tree (tests and benchmarks aside) includes a header its layer may
not: one of a layer above it, the other program's, the window backend's outside the programs' main
files, or, in a run-time library, anything of the tree beyond the headers of its contract. The
layers are those of docs/architecture.md."""
import pathlib
import re
import sys

# Bottom up: a file includes headers of its own layer and of the layers before it.
LAYERS = [
    ["contract"],
    ["platform/win", "platform/path", "platform/text"],
    ["platform/file"],
    ["platform/library", "platform/profile", "platform/resources"],
    ["platform/process", "platform/version"],
    ["platform/ui", "platform/ui/script"],
    ["platform/ui/fltk"],
    ["resources/shared"],
    ["common"],
    ["quillmox/driver", "resources/quillmox", "raskovel/frame", "resources/raskovel"],
    ["quillmox/table", "quillmox/ascii"],
    ["quillmox/transfer", "quillmox/file_choice"],
    ["quillmox/match"],
    ["quillmox/app", "raskovel"],
]

# Neither program includes the other's code or resources.
PROGRAMS = [("quillmox/", "resources/quillmox/"), ("raskovel/", "resources/raskovel/")]

# The window backend is the programs' to choose.
WINDOW_BACKEND = "platform/ui/fltk"
MAIN_FILES = {"quillmox/app/quillmox_main.cpp", "raskovel/main.cpp"}

# A run-time library links nothing of the tree: it includes its own folder and these headers.
PLUGIN_HEADERS = {
    "platform/ui/window_core.h",  # what a control library takes from the program
    "platform/version/version_info.h",  # the version block's macro
    "contract/driver_contract.h",  # the driver contract
    "platform/path/path_name.h",  # compiled into the driver (names of paths, no state)
    "platform/text/ascii_text.h",  # compiled into the driver (texts trimmed and compared, no state)
    "platform/text/decimal_number.h",  # compiled into the driver (decimal texts and their rounding, no state)
    "platform/profile/date_order.h",  # compiled into the driver (the system date order's rule, no state)
}

# The folders of the system's code; tests and benchmarks include what they test or time.
SOURCE_FOLDERS = ["contract", "platform", "resources", "common", "quillmox", "raskovel", "plugins"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def rank_of(folder):
    for rank, folders in enumerate(LAYERS):
        if folder in folders:
            return rank
    return None


def program_of(path):
    for index, prefixes in enumerate(PROGRAMS):
        if path.startswith(prefixes):
            return index
    return None


def faults_of(path, header):
    folder = str(pathlib.PurePosixPath(path).parent)
    included = str(pathlib.PurePosixPath(header).parent)
    if included == folder:
        return None
    if path.startswith("plugins/"):
        return None if header in PLUGIN_HEADERS else "a run-time library includes more than its contract"
    if included == WINDOW_BACKEND and folder != WINDOW_BACKEND and path not in MAIN_FILES:
        return "only the programs' main files include the window backend"
    own, other = program_of(path), program_of(header)
    if own is not None and other is not None and own != other:
        return "one program includes the other's"
    own_rank, included_rank = rank_of(folder), rank_of(included)
    if own_rank is None:
        return f"{folder} is in no layer"
    if included_rank is None:
        return f"{included} is in no layer"
    if included_rank > own_rank:
        return "a layer includes one above it"
    return None


def main():
    root = pathlib.Path(sys.argv[1])
    sources = [p for top in SOURCE_FOLDERS for p in sorted((root / top).rglob("*")) if p.suffix in (".cpp", ".h")]
    faults = []
    for source in sources:
        path = source.relative_to(root).as_posix()
        for header in INCLUDE.findall(source.read_text(errors="replace")):
            fault = faults_of(path, header)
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
