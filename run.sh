#!/usr/bin/env bash
# Builds Quillmox and starts it: in a window when a display is there, otherwise the shipped demo
# through the script backend, printing the transfer and the text written. Installs only what
# building and running need.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh" build
"$root/scripts/build.sh" build -DFERNWICK_TESTS=OFF
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${FERNWICK_SCRIPT:-}" ]; then
  exec "$root/build/bin/quillmox" "$@"
fi
exec "$root/demo/run_demo.sh" "$root/build/bin"
