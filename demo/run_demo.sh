#!/usr/bin/env bash
# Runs Quillmox without a display on the demo scenario, in a fresh folder: a small xBase table
# (demo/files, made by make_tables.py) becomes a delimited text file through the real dialogs. Prints
# the transcript and the text written.
# Usage: run_demo.sh BIN_DIR
set -euo pipefail
bin=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/settings" "$work/runtime" "$work/files"
chmod 700 "$work/runtime"
cp -R "$here/files/." "$work/files/"
cp -R "$here/settings/." "$work/settings/"
cd "$work/files"
status=0
FERNWICK_SCRIPT="$here/quillmox_demo.script" FERNWICK_TRANSCRIPT="$work/transcript" \
  FERNWICK_WINDIR="$work/settings" XDG_RUNTIME_DIR="$work/runtime" \
  "$bin/quillmox" </dev/null || status=$?
# The work folder's name means nothing to a reader.
echo "--- transcript ---"
sed "s|$work/files/||g" "$work/transcript"
if [ -f people.txt ]; then
  echo "--- people.txt ---"
  cat people.txt
fi
# Exit code 0 is a transfer done, 1 an Exit; 2 and up are failures.
[ "$status" -lt 2 ] || exit $status
