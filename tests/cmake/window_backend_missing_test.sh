#!/usr/bin/env bash
# Usage: window_backend_missing_test.sh PROGRAM. A program that is to show windows and finds no
# window backend library names it with the reason and ends with 2, before it touches the display.
set -u
program=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Alone in a folder, the program finds no run-time library beside it.
cp "$program" "$scratch/"
alone=$scratch/$(basename "$program")
env -u FERNWICK_SCRIPT -u FERNWICK_UI -u FERNWICK_LIBPATH DISPLAY=:9999 FERNWICK_WINDIR="$scratch" \
  "$alone" >"$scratch/out" 2>"$scratch/err"
status=$?
if [ "$status" -ne 2 ] || ! grep -q "the window backend fltk_backend.so cannot be loaded" "$scratch/err"; then
  echo "ended with $status, saying: $(cat "$scratch/err")" >&2
  exit 1
fi
