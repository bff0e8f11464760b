#!/usr/bin/env bash
# Usage: driver_symbols_test.sh DRIVER.so PROGRAM. Fails when the driver takes any symbol the program
# exports other than K_GETDATE, or does not export AttachHost. In a sanitizer build the program carries
# the sanitizers' run-time, whose entry points the driver's instrumented code calls: those are not
# the program's own.
set -euo pipefail
driver=$1 program=$2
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
if ! nm -D --defined-only "$driver" | awk '{print $NF}' | grep -qx 'AttachHost'; then
    echo "the driver does not export AttachHost" >&2
    exit 1
fi
