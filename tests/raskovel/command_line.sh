#!/usr/bin/env bash
# Raskovel's command line: --help and --version print on standard output and end with 0; an
# unknown option ends with 2 and says so, without opening anything.
# Usage: command_line.sh RASKOVEL
set -u
raskovel=$1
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
exit $failed
