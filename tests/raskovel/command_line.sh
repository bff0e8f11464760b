#!/usr/bin/env bash
# Raskovel's command line: --help and --version print on standard output and end with 0; an
# unknown option ends with 2 and says so, without opening anything. Under a file-size limit
# (ulimit -f) a conversion names every structure file it cannot write.
# Usage: command_line.sh RASKOVEL DATA_SET_FOLDER
set -u
raskovel=$1 data_set=$2
failed=0
for row in "--help|0|Usage: raskovel" "--version|0|raskovel (Fernwick) " "--frob|2|unknown option --frob"; do
  IFS='|' read -r option want text <<<"$row"
  output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u FERNWICK_SCRIPT -u FERNWICK_UI timeout 10 "$raskovel" "$option" 2>&1)
  code=$?
  stdout=$(env -u DISPLAY -u WAYLAND_DISPLAY timeout 10 "$raskovel" "$option" 2>/dev/null)
  [ "$code" -eq "$want" ] || { echo "FAIL: $option ended with $code, expected $want"; failed=1; }
  case $output in *"$text"*) ;; *) echo "FAIL: $option said '$output'"; failed=1 ;; esac
  if [ "$want" -eq 0 ] && [ "$stdout" != "$output" ]; then echo "FAIL: $option wrote on standard error"; failed=1; fi
done

# The transcript goes through a pipe, which the limit does not reach; with the limit's signal not
# ignored, the first structure file's write would end the program without a word.
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/work" "$root/settings" "$root/runtime"
chmod 700 "$root/runtime"
cp -R "$data_set" "$root/work/data"
printf 'menu 24330\nopen data/SALES.DB\nanswer OK\nanswer OK\nanswer OK\nmenu 24340\n' >"$root/script"
(cd "$root/work" && ulimit -f 0 && env -u DISPLAY -u WAYLAND_DISPLAY FERNWICK_SCRIPT="$root/script" \
   FERNWICK_TRANSCRIPT=/dev/stdout FERNWICK_WINDIR="$root/settings" XDG_RUNTIME_DIR="$root/runtime" \
   timeout 10 "$raskovel" </dev/null) | cat >"$root/transcript"
for name in CUSTOMER ORDERS; do
  grep -q "Cannot write $root/work/data/$name.N5X; the structure file is incomplete." "$root/transcript" ||
    { echo "FAIL: under a size limit $name.N5X is not named: $(cat "$root/transcript")"; failed=1; }
done
exit $failed
