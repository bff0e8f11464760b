#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test. Installs what building, running
# and the tests need.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh" build tests
"$root/scripts/build.sh" build -DFERNWICK_WERROR=ON -DFERNWICK_TESTS=ON
cd "$root/build" && ctest --output-on-failure -j"$(nproc)" --timeout 300
