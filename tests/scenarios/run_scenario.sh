#!/usr/bin/env bash
# Runs one scenario case against a real program with the script backend and checks its transcript,
# its exit code and the files it wrote. Usage: run_scenario.sh BIN_DIR PROGRAM CASE_DIR
set -u
bin_dir=$1 program=$2 case_dir=$3

work_root=$(mktemp -d)
trap 'rm -rf "$work_root"' EXIT
work=$work_root/work settings=$work_root/settings runtime=$work_root/runtime
mkdir -p "$work" "$settings" "$runtime"
chmod 700 "$runtime"
[ -d "$case_dir/files" ] && cp -R "$case_dir/files/." "$work/"
[ -d "$case_dir/settings" ] && cp -R "$case_dir/settings/." "$settings/"

run_dir=$bin_dir
if [ -f "$case_dir/libs" ]; then
  run_dir=$work_root/bin
  mkdir -p "$run_dir"
  cp "$bin_dir/$program" "$run_dir/"
  while read -r lib; do
    [ -n "$lib" ] && cp "$bin_dir/$lib" "$run_dir/"
  done < "$case_dir/libs"
fi

args=()
[ -f "$case_dir/args" ] && read -r -a args < "$case_dir/args"
# The C locale unless the case names another: a new text's character set follows the locale's.
locale=C
[ -f "$case_dir/locale" ] && read -r locale < "$case_dir/locale"

transcript=$work_root/transcript
(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u FERNWICK_LIBPATH \
   FERNWICK_SCRIPT="$case_dir/script" FERNWICK_TRANSCRIPT="$transcript" \
   FERNWICK_WINDIR="$settings" XDG_RUNTIME_DIR="$runtime" LC_ALL="$locale" \
   timeout 60 "$run_dir/$program" "${args[@]}" </dev/null)
code=$?

failed=0
expected=$(sed "s|\\\$WORK|$work|g" "$case_dir/expected")
actual=$(cat "$transcript" 2>/dev/null)
if [ "$expected" != "$actual" ]; then
  echo "transcript differs from $case_dir/expected:"
  diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual")
  failed=1
fi
want_code=$(printf '%s\n' "$actual" | sed -n 's/^exit \([0-9]*\)$/\1/p' | tail -n 1)
if [ "$code" != "${want_code:-none}" ]; then
  echo "exit code $code, transcript says ${want_code:-nothing}"
  failed=1
fi
if [ -d "$case_dir/expected_files" ]; then
  while IFS= read -r -d '' file; do
    rel=${file#"$case_dir/expected_files/"}
    # A table's header holds the date of its last change (bytes 1 to 3), today's; the rest is compared.
    case $rel in
      *.dbf|*.DBF) same() { cmp -s -n 1 "$1" "$2" && cmp -s -i 4 "$1" "$2"; } ;;
      *) same() { cmp -s "$1" "$2"; } ;;
    esac
    if ! same "$file" "$work/$rel"; then
      echo "file $rel differs from the expected one"
      failed=1
    fi
  done < <(find "$case_dir/expected_files" -type f -print0)
fi
# A case with a file left_files names every file the work folder holds at the end, one a line in
# name order: what the run made and removed again is not among them.
if [ -f "$case_dir/left_files" ]; then
  left=$(cd "$work" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
  if [ "$left" != "$(cat "$case_dir/left_files")" ]; then
    echo "the work folder holds other files than $case_dir/left_files names:"
    diff <(cat "$case_dir/left_files") <(printf '%s\n' "$left")
    failed=1
  fi
fi
exit $failed
