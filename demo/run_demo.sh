#!/usr/bin/env bash
# Runs Quillmox without a display on the demo scenario, in a fresh folder, and prints the transcript.
# Usage: run_demo.sh BIN_DIR
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/settings" "$work/runtime"
chmod 700 "$work/runtime"
[ -d "$here/files" ] && cp -R "$here/files/." "$work/"
cd "$work"
status=0
FERNWICK_SCRIPT="$here/quillmox_demo.script" FERNWICK_TRANSCRIPT="$work/transcript" \
  FERNWICK_WINDIR="$work/settings" XDG_RUNTIME_DIR="$work/runtime" \
  "$bin/quillmox" </dev/null || status=$?
echo "--- transcript ---"
cat "$work/transcript"
# Exit codes 0 and 1 are the program's own ends (a transfer done, Exit); 2 and up are failures.
[ "$status" -lt 2 ] || exit $status
