#!/usr/bin/env bash
# Usage: toolkit_free_test.sh EXECUTABLE... Fails when any of them loads the window toolkit or the X
# library, directly or through another library: only the window backend's library (which the
# programs load when they show windows) and its own tests may.
set -euo pipefail
if [ "$#" -eq 0 ]; then
    echo "no executables to check" >&2
    exit 1
fi
status=0
for executable in "$@"; do
    loaded=$(ldd "$executable" | awk '{print $1}' | grep -E '^lib(fltk|X11)' | tr '\n' ' ' || true)
    if [ -n "$loaded" ]; then
        echo "$(basename "$executable") loads $loaded" >&2
        status=1
    fi
done
exit "$status"
