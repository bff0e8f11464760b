#!/bin/sh
# Smoke test of quillmox on the window backend under a private Xvfb: the main dialog "Quillmox"
# shows with the size its template gives, a screenshot is kept in OUTDIR, and a click on Exit ends
# the program with code 1. Exit 77 (skipped) without Xvfb or xdotool.
#   run_quillmox_smoke.sh QUILLMOX FLTK_SMOKE OUTDIR
set -u
quillmox=$1
smoke=$2
outdir=$3

support=$(cd "$(dirname "$0")/../../../support" && pwd)
. "$support/xvfb_session.sh"
start_xvfb || exit $?

measure_units "$smoke"
start_program "$outdir/quillmox_smoke.out" "$runtime_dir" 30 "$quillmox"

window=$(wait_for_window Quillmox) || fail "no window named Quillmox appeared (output: $(cat "$log"))"
# "DIALOG_1" is 245 x 109 dialog units.
eval "$(xdotool getwindowgeometry --shell "$window")"
near() { [ $(( $1 - $2 )) -ge -1 ] && [ $(( $1 - $2 )) -le 1 ]; }
near "$WIDTH" $(( 245 * bx / 400 )) && near "$HEIGHT" $(( 109 * by / 800 )) ||
    fail "Quillmox is ${WIDTH}x$HEIGHT, expected about $(( 245 * bx / 400 ))x$(( 109 * by / 800 ))"

# The Open dialog the program starts with is cancelled first.
chooser=$(wait_for_window "Select Input File") || fail "no Open dialog at the start (output: $(cat "$log"))"
xdotool windowfocus --sync "$chooser" key Escape
wait_until_gone "$chooser" || fail "Escape did not cancel the Open dialog"
take_screenshot "$outdir/quillmox_smoke.png"

# Exit: 24 x 14 units at 196, 59.
xdotool mousemove --window "$window" $(( (196 + 12) * bx / 400 )) $(( (59 + 7) * by / 800 )) click 1
wait "$pid"
code=$?
[ "$code" -eq 1 ] || fail "exit code $code after clicking Exit, expected 1 (output: $(cat "$log"))"
echo "quillmox_smoke: main dialog and Exit as expected"
