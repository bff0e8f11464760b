#!/bin/sh
# Quillmox on the window backend when its display misbehaves, under a private Xvfb: keys sent to the
# main dialog while the Open dialog is in front of it (the main dialog takes no input then) end
# nothing; when the display goes away, the program says so and ends with code 2.
# Exit 77 (skipped) without Xvfb or xdotool.
#   run_display_lost.sh QUILLMOX OUTDIR
set -u
quillmox=$1
outdir=$2

support=$(cd "$(dirname "$0")/../../../support" && pwd)
. "$support/xvfb_session.sh"
start_xvfb || exit $?

start_program "$outdir/display_lost.out" "$runtime_dir" 60 "$quillmox"

main=$(wait_for_window Quillmox) || fail "no main dialog (output: $(cat "$log"))"
chooser=$(wait_for_window "Select Input File") || fail "no Open dialog (output: $(cat "$log"))"
# Sent to the window itself, as another program may send them, not through the keyboard focus;
# FLTK hands keys to the widget that has its focus, the Open dialog's name box.
xdotool key --window "$main" Tab F1 alt+q shift+Tab 2>/dev/null
xdotool key --window "$main" --delay 0 a b c 2>/dev/null
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "keys sent to the main dialog ended the program (output: $(cat "$log"))"
wait_for_window "Select Input File" >/dev/null || fail "keys sent to the main dialog closed the Open dialog"

kill "$xvfb_pid"
xvfb_pid=
wait "$pid"
code=$?
pid=
[ "$code" -eq 2 ] || fail "exit code $code when the display went away, expected 2 (output: $(cat "$log"))"
grep -q "quillmox: the connection to the display was lost; the program ends." "$log" ||
    fail "no message when the display went away (output: $(cat "$log"))"
echo "display_lost: keys without focus passed over, a lost display ends the program with code 2"
