#!/usr/bin/env bash
# Checks the tree against its style files: every tracked C++ file as .clang-format lays it out (no
# difference), and no finding of the checks .clang-tidy names (the compiler's warnings among them)
# in any file of a build tree's compile database, nor in the fuzz targets, whose database comes from
# a configure of their own. Usage: lint.sh [BUILD_DIR] (default build, as test.sh builds it)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/${1:-build}
jobs=$(nproc)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0

# clang-format: the files that it would change, one a line.
git -C "$root" ls-files -z -- '*.cpp' '*.h' | (cd "$root" && xargs -0 -n 8 -P "$jobs" sh -c '
  for file; do clang-format --dry-run -Werror "$file" >/dev/null 2>&1 || echo "$file"; done' sh) |
  sort >"$scratch/unformatted"
if [ -s "$scratch/unformatted" ]; then
  echo "lint.sh: $(wc -l <"$scratch/unformatted") files differ from .clang-format's layout (clang-format -i mends them):"
  sed 's/^/  /' "$scratch/unformatted"
  status=1
fi

# clang-tidy over one compile database, limited to the files matching the pattern; prints the
# findings alone (not the commands run, nor the counts of warnings left out in system headers).
tidy() {
  local database=$1 files=$2 log=$scratch/tidy.log
  [ -f "$database/compile_commands.json" ] ||
    { echo "lint.sh: no compile_commands.json in $database (build it first)"; return 1; }
  if ! run-clang-tidy -p "$database" -quiet -j "$jobs" "$files" >"$log" 2>&1; then
    sed -e 's/\x1b\[[0-9;]*m//g' "$log" |
      grep -v -e '^clang-tidy-[0-9]* ' -e '^[0-9]* warnings\? generated\.$' -e '^Suppressed [0-9]* warnings' \
        -e '^Use -header-filter=' -e '^Error while processing ' -e '^Found compiler errors'
    return 1
  fi
}

tidy "$build" "^$root/" || status=1
CC=clang CXX=clang++ cmake -S "$root" -B "$scratch/fuzz" -G Ninja -DFERNWICK_FUZZ=ON >"$scratch/configure.log" 2>&1 ||
  { cat "$scratch/configure.log"; exit 1; }
tidy "$scratch/fuzz" "^$root/tests/fuzz/" || status=1

[ $status -eq 0 ] && echo "lint.sh: no finding"
exit $status
