#!/bin/sh
# Smoke test of quillmox on the window backend under a private Xvfb: the main dialog "Quillmox"
# shows with the size its template gives, a screenshot is kept in OUTDIR, and a click on Exit ends
# the program with code 1. Exit 77 (skipped) without Xvfb or xdotool.
#   run_quillmox_smoke.sh QUILLMOX FLTK_SMOKE OUTDIR
set -u
quillmox=$1
smoke=$2
outdir=$3

. "$(dirname "$0")/xvfb_session.sh"
start_xvfb || exit $?

# The dialog base units of this display, in hundredths of a pixel.
set -- $(env -u FERNWICK_UI -u FERNWICK_SCRIPT timeout 20 "$smoke" --units | sed -n 's/^units //p')
[ $# -eq 2 ] || fail "the dialog base units could not be measured"
bx=$1 by=$2

log="$outdir/quillmox_smoke.out"
settings="$runtime_dir/settings"
mkdir -p "$settings"
(cd "$runtime_dir" && env -u FERNWICK_UI -u FERNWICK_SCRIPT FERNWICK_WINDIR="$settings" timeout 30 "$quillmox") \
    >"$log" 2>&1 &
pid=$!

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
