#!/usr/bin/env bash
# A second Quillmox while the first runs: the second says so and ends with code 1, the first runs on.
# Usage: second_instance.sh BIN_DIR
set -u
bin=$1
root=$(mktemp -d)
trap 'exec 3>&-; kill "$first" 2>/dev/null; rm -rf "$root"' EXIT
mkdir -p "$root/settings" "$root/runtime" "$root/work"
chmod 700 "$root/runtime"
export FERNWICK_WINDIR=$root/settings XDG_RUNTIME_DIR=$root/runtime
unset DISPLAY WAYLAND_DISPLAY

# The first copy reads its script from a pipe, so it waits in its Input File choice until told to
# cancel it and exit.
mkfifo "$root/first.script"
(cd "$root/work" && FERNWICK_SCRIPT=$root/first.script FERNWICK_TRANSCRIPT=$root/first.transcript \
   timeout 60 "$bin/quillmox" </dev/null) &
first=$!
exec 3>"$root/first.script"
for _ in $(seq 100); do
  grep -q '^dialog DIALOG_1' "$root/first.transcript" 2>/dev/null && break
  sleep 0.1
done

printf 'answer OK\n' > "$root/second.script"
(cd "$root/work" && FERNWICK_SCRIPT=$root/second.script FERNWICK_TRANSCRIPT=$root/second.transcript \
   timeout 60 "$bin/quillmox" </dev/null)
second_code=$?
expected='message 0x2030 "Quillmox" "Quillmox is already running." -> OK
exit 1'
failed=0
if [ "$(cat "$root/second.transcript")" != "$expected" ] || [ "$second_code" != 1 ]; then
  echo "second copy: exit $second_code, transcript:"; cat "$root/second.transcript"; failed=1
fi
kill -0 "$first" 2>/dev/null || { echo "the first copy did not run on"; failed=1; }

printf 'open-cancel\nclick 2\n' >&3
exec 3>&-
wait "$first"
first_code=$?
if [ "$first_code" != 1 ] || ! grep -q '^exit 1$' "$root/first.transcript"; then
  echo "first copy: exit $first_code, transcript:"; cat "$root/first.transcript"; failed=1
fi
exit $failed
