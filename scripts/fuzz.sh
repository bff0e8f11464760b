#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, warnings as errors, replays their corpora, and runs each
# for a bounded number of new inputs in a scratch folder (the corpora in the tree are never grown).
# Usage: fuzz.sh [RUNS]
set -euo pipefail
runs=${1:-20000}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFERNWICK_FUZZ=ON -DFERNWICK_WERROR=ON >/dev/null
cmake --build "$build" --target fuzz_targets -j"$(nproc)"
(cd "$build" && ctest -R '_corpus$' --output-on-failure)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for fuzzer in $(find "$build/bin" -maxdepth 1 -type f -executable -name '*fuzz*' | sort); do
  name=$(basename "$fuzzer")
  mkdir -p "$scratch/$name"
  echo "fuzzing $name for $runs inputs"
  (cd "$scratch" && "$fuzzer" -runs="$runs" -max_len=4096 "$scratch/$name" >"$scratch/$name.log" 2>&1) ||
    { tail -n 40 "$scratch/$name.log"; exit 1; }
done
