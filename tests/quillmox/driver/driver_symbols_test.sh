#!/usr/bin/env bash
# Usage: driver_symbols_test.sh DRIVER.so PROGRAM CONTRACT_HEADER. Fails when the driver takes any
# symbol the program exports other than K_GETDATE, or when the symbols it exports are not exactly the
# exports the contract names (every "static const char k...Name[]" of the header but the program's
# K_GETDATE). In a sanitizer build the program carries the sanitizers' run-time, whose entry points
# the driver's instrumented code calls: those are not the program's own.
set -euo pipefail
driver=$1 program=$2 header=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
nm -D --undefined-only "$driver" | awk '{print $NF}' | sed 's/@.*//' | sort -u >"$scratch/taken"
nm -D --defined-only "$program" | awk '{print $NF}' | sed 's/@.*//' | sort -u >"$scratch/offered"
comm -12 "$scratch/taken" "$scratch/offered" | grep -vx 'K_GETDATE' | grep -vE '^__(asan|ubsan|lsan|sanitizer)_' >"$scratch/shared" || true
if [ -s "$scratch/shared" ]; then
    echo "the driver takes these symbols from the program:" >&2
    cat "$scratch/shared" >&2
    exit 1
fi
sed -nE 's/^static const char k[A-Za-z]+Name\[\] = "([A-Za-z_]+)";.*/\1/p' "$header" | grep -vx 'K_GETDATE' | sort -u >"$scratch/contract"
if [ "$(wc -l <"$scratch/contract")" -lt 30 ]; then
    echo "the contract's export names were not found in $header" >&2
    exit 1
fi
nm -D --defined-only "$driver" | awk '{print $NF}' | sed 's/@.*//' | sort -u >"$scratch/exported"
if ! diff -u "$scratch/contract" "$scratch/exported" >"$scratch/difference"; then
    echo "the driver's exports differ from the contract's (- only in the contract, + only exported):" >&2
    cat "$scratch/difference" >&2
    exit 1
fi
