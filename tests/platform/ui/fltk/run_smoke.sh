#!/bin/sh
# Smoke test of the window backend under a private Xvfb: the dialog of fltk_smoke shows at the place
# and size it reports, a click beside its Finish button does not end it, a click on Finish ends it
# with code 42; a screenshot is kept in OUTDIR. Exit 77 (skipped) without Xvfb or xdotool.
#   run_smoke.sh PROGRAM OUTDIR
set -u
program=$1
outdir=$2
caption="Fernwick Smoke"

support=$(cd "$(dirname "$0")/../../../support" && pwd)
. "$support/xvfb_session.sh"
start_xvfb || exit $?

start_program "$outdir/fltk_smoke.out" "$runtime_dir" 30 "$program"

window=$(wait_for_window "$caption") || fail "no window named \"$caption\" appeared"
read_line() { sed -n "s/^$1 //p" "$log"; }
set -- $(read_line client)
[ $# -eq 4 ] || fail "the program did not report its client area"
cx=$1 cy=$2 cw=$3 ch=$4
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$X $Y $WIDTH $HEIGHT" = "$cx $cy $cw $ch" ] ||
    fail "window at $X,$Y size ${WIDTH}x$HEIGHT, expected $cx,$cy size ${cw}x$ch"

sleep 0.5
take_screenshot "$outdir/fltk_smoke.png"

set -- $(read_line finish)
[ $# -eq 4 ] || fail "the program did not report its Finish button"
fx=$(( $1 + $3 / 2 )) fy=$(( $2 + $4 / 2 ))
# Just left of Finish (the gap between Cancel and Finish): nothing happens.
xdotool mousemove --window "$window" $(( $1 - 2 )) "$fy" click 1
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "a click beside Finish ended the program"
xdotool mousemove --window "$window" "$fx" "$fy" click 1
wait "$pid"
code=$?
[ "$code" -eq 42 ] || fail "exit code $code after clicking Finish, expected 42 (output: $(cat "$log"))"
echo "fltk_smoke: window and click as expected"
