#!/usr/bin/env bash
# Usage: exported_symbols_test.sh PROGRAM [LIBRARY.so LIST]... Each LIST names, one symbol a line,
# what LIBRARY.so takes from the program that loads it. Fails when a library takes a symbol its list
# does not name, or when the program's exports differ from what the lists name together.
#
# What a library takes from the program: its undefined symbols that none of its own shared libraries
# defines. Not the program's own exports: the linker's markers, versioned symbols (the C library's
# data the program holds a copy of), and symbols one of the program's shared libraries also defines
# (the C++ library's template instances, exported so that there is one definition of each). In a
# sanitizer build the libraries call the sanitizers' run-time, which is not the program's either.
set -euo pipefail
program=$1
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
sanitizers='^__(asan|ubsan|lsan|sanitizer)_'
markers='^(__bss_start|_edata|_end|_IO_stdin_used|__data_start|data_start|_init|_fini)$'

# The symbols the shared libraries of a program or library define, whatever their version.
defined_by_its_libraries() {
    ldd "$1" | awk '$2 == "=>" && $3 ~ /^\// {print $3}' | while read -r shared; do
        nm -D --defined-only "$shared" | awk '{print $NF}' | sed 's/@.*//'
    done | sort -u
}

status=0
: >"$scratch/listed"
while [ "$#" -ge 2 ]; do
    library=$1 list=$2
    shift 2
    sed -e 's/#.*//' "$list" | awk 'NF {print $1}' | sort -u >"$scratch/list"
    cat "$scratch/list" >>"$scratch/listed"
    defined_by_its_libraries "$library" >"$scratch/library_runtime"
    nm -D --undefined-only "$library" | awk '$1 == "U" && $2 !~ /@/ {print $2}' | grep -vE "$sanitizers" |
        sort -u | comm -23 - "$scratch/library_runtime" >"$scratch/taken" || true
    unlisted=$(comm -23 "$scratch/taken" "$scratch/list")
    if [ -n "$unlisted" ]; then
        echo "$(basename "$library") takes from the program what $list does not name:" >&2
        echo "$unlisted" >&2
        status=1
    fi
done
sort -u -o "$scratch/listed" "$scratch/listed"

defined_by_its_libraries "$program" >"$scratch/runtime"
nm -D --defined-only "$program" | awk '{print $NF}' | grep -v '@' | grep -vE "$markers" | grep -vE "$sanitizers" |
    sort -u | comm -23 - "$scratch/runtime" >"$scratch/exported" || true

extra=$(comm -13 "$scratch/listed" "$scratch/exported")
missing=$(comm -23 "$scratch/listed" "$scratch/exported")
if [ -n "$extra" ]; then
    echo "$(basename "$program") exports what no library it loads takes:" >&2
    echo "$extra" >&2
    status=1
fi
if [ -n "$missing" ]; then
    echo "$(basename "$program") does not export what its libraries take:" >&2
    echo "$missing" >&2
    status=1
fi
exit "$status"
