#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" build -DFERNWICK_WERROR=ON
cd "$root/build" && ctest --output-on-failure -j"$(nproc)" --timeout 300
