#!/usr/bin/env bash
# Runs Quillmox without a display on the demo, in a fresh folder: a small xBase table (demo/files,
# made by make_tables.py) becomes a delimited text file, first through the real dialogs answered by
# a scenario script, then with quillmox --convert. Prints what the dialogs showed, the text written,
# and whether the two texts are the same.
# Usage: run_demo.sh BIN_DIR
set -euo pipefail
bin=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/settings" "$work/runtime" "$work/files" "$work/converted"
chmod 700 "$work/runtime"
cp -R "$here/files/." "$work/files/"
cp -R "$here/files/." "$work/converted/"
cp -R "$here/settings/." "$work/settings/"
export FERNWICK_WINDIR="$work/settings" XDG_RUNTIME_DIR="$work/runtime"
cd "$work/files"
status=0
FERNWICK_SCRIPT="$here/quillmox_demo.script" FERNWICK_TRANSCRIPT="$work/transcript" \
  "$bin/quillmox" </dev/null || status=$?
# The work folder's name means nothing to a reader.
echo "--- the transfer in the dialogs ---"
sed "s|$work/files/||g" "$work/transcript"
if [ -f people.txt ]; then
  echo "--- people.txt ---"
  cat people.txt
fi
# Exit code 0 is a transfer done, 1 an Exit; 2 and up are failures.
[ "$status" -lt 2 ] || exit $status

echo "--- quillmox --convert cust.dbf people.txt ---"
(cd "$work/converted" && "$bin/quillmox" --convert cust.dbf people.txt </dev/null 2>&1)
if cmp -s people.txt "$work/converted/people.txt"; then
  echo "The same text as the dialogs wrote."
else
  echo "A text other than the dialogs wrote:"
  cat "$work/converted/people.txt"
  exit 1
fi
