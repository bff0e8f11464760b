#!/usr/bin/env bash
# Builds Quillmox and starts it: in a window when a display is there, otherwise the shipped demo
# scenario through the script backend, printing its transcript.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" build
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${FERNWICK_SCRIPT:-}" ]; then
  exec "$root/build/bin/quillmox" "$@"
fi
exec "$root/demo/run_demo.sh" "$root/build/bin"
