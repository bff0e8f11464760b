#!/usr/bin/env python3
"""Usage: file_calls_test.py SOURCE_ROOT

Fails when a source file of the tree (tests and benchmarks aside) calls the system on a file itself,
past platform/file: every open, read, write, status, lock, rename, removal, sync and folder listing
of a file goes through platform/file, which retries what an interruption stopped, passes writes
through the write fault point, and alone turns errno into the programs' error codes and the
system's words. The driver
library reaches its files through its host table, and so calls none of these either."""
import pathlib
import re
import sys

SOURCE_FOLDERS = ["contract", "platform", "resources", "common", "quillmox", "raskovel", "plugins"]
FILE_LAYER = "platform/file/"

# The C library's and the system's calls on files and folders, called as functions.
CALLS = [
    "open", "openat", "creat", "close", "read", "write", "pread", "pwrite", "lseek", "fsync", "fdatasync",
    "ftruncate", "truncate", "fallocate", "posix_fallocate", "copy_file_range", "sendfile", "sync_file_range",
    "rename", "renameat", "renameat2", "unlink", "unlinkat", "link", "linkat", "symlink", "mkdir", "mkdirat",
    "mkdtemp", "rmdir", "stat", "fstat", "lstat", "fstatat", "statx", "access", "faccessat", "utimensat",
    "futimens", "chmod", "fchmod", "fchown", "flock", "fcntl", "opendir", "fdopendir", "readdir", "closedir",
    "readlink", "realpath", "mkstemp", "mkostemp", "fopen", "fdopen", "freopen", "fclose", "fread", "fwrite",
    "mmap", "getcwd", "chdir", "syscall",
]
# A call of one of them with at least one argument, not a member's call nor a declaration.
CALL = re.compile(r"(?<![\w.>])(?:::)?(" + "|".join(CALLS) + r")\s*\(\s*[^)\s]")
DECLARED = re.compile(r"(?:\w|\w[*&]|>)\s+(?:\w+::)?$")
STATEMENT_WORDS = ("return", "else", "do")
# The C++ library's files and folders: streams on files, and what std::filesystem asks of the system
# (its paths, which only name files, may be used).
STREAMS = re.compile(
    r"std::(?:i|o)?fstream|\b(?:std::filesystem|fs)::(?:exists|is_regular_file|is_directory|is_symlink|status"
    r"|symlink_status|directory_iterator|recursive_directory_iterator|copy|copy_file|copy_symlink"
    r"|create_directory|create_directories|create_symlink|create_hard_link|remove|remove_all|rename"
    r"|resize_file|last_write_time|permissions|read_symlink|current_path|temp_directory_path|absolute"
    r"|canonical|weakly_canonical|file_size|space|equivalent|hard_link_count)\b")
# The system's words for an error are the file layer's to give (systemReasonOf), as its codes are.
REASONS = re.compile(r"\bstrerror(?:_r)?\s*\(|\.message\(\)")
LINE_COMMENT = re.compile(r"//.*$")
BLOCK_COMMENT = re.compile(r"/\*.*?\*/", re.DOTALL)


# A function of the file's own of one of those names (a member defined as Class::name, a local
# function object), whose unqualified calls in that file are its own.
OWN_NAME = re.compile(r"\b\w+::(" + "|".join(CALLS) + r")\s*\(|\b(?:auto|ByteReader)\s+(" + "|".join(CALLS) + r")\s*=")


def stray_calls(text):
    # Comments go, keeping the line count.
    text = BLOCK_COMMENT.sub(lambda m: "\n" * m.group(0).count("\n"), text)
    own = {name for match in OWN_NAME.finditer(text) for name in match.groups() if name}
    for number, line in enumerate(text.splitlines(), 1):
        code = LINE_COMMENT.sub("", line)
        if STREAMS.search(code) or REASONS.search(code):
            yield number, line.strip()
            continue
        for match in CALL.finditer(code):
            if match.group(1) in own and not code[match.start():].startswith("::"):
                continue
            before = code[: match.start()]
            word = re.search(r"(\w+)\s*$", before)
            if DECLARED.search(before) and not (word and word.group(1) in STATEMENT_WORDS):
                continue
            yield number, line.strip()
            break


def main():
    root = pathlib.Path(sys.argv[1])
    faults = []
    for top in SOURCE_FOLDERS:
        for source in sorted((root / top).rglob("*")):
            path = source.relative_to(root).as_posix()
            if source.suffix not in (".cpp", ".h", ".c") or path.startswith(FILE_LAYER):
                continue
            for number, line in stray_calls(source.read_text(errors="replace")):
                faults.append(f"{path}:{number}: {line}")
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
