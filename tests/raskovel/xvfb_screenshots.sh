#!/bin/sh
# Raskovel on the window backend under a private Xvfb: the main window with its menu shows, F1 shows
# the help text, Help, About opens the About box on a multiple of 8, both are kept as screenshots in OUTDIR, and File,
# Exit ends the program with code 0. Exit 77 (skipped) without Xvfb or xdotool.
#   xvfb_screenshots.sh RASKOVEL OUTDIR
set -u
raskovel=$1
outdir=$2
mkdir -p "$outdir"

support=$(cd "$(dirname "$0")/../support" && pwd)
. "$support/xvfb_session.sh"
start_xvfb || exit $?

start_program "$outdir/raskovel_xvfb.out" "$runtime_dir" 60 "$raskovel"

main=$(wait_for_window "TORK To Fernwick For Windows Update") ||
    fail "no main window appeared (output: $(cat "$log"))"
sleep 0.5
take_screenshot "$outdir/raskovel_main.png"

# F1 shows the help index in a window of its own; its text is broken into lines inside it.
xdotool windowfocus --sync "$main" key F1
help=$(wait_for_window "Help - .*MERIDOLF.HLP") || fail "F1 showed no help (output: $(cat "$log"))"
take_screenshot "$outdir/raskovel_help.png"
xdotool windowfocus --sync "$help" key Escape

# Help, About through the menu's keyboard. A menu has no name to wait for: on a slow machine the
# letter may come before the menu is open, so the menu is closed and tried again, a few times.
about=
for try in 1 2 3 4 5; do
    xdotool windowfocus --sync "$main" key Escape key alt+h
    sleep 0.3
    xdotool key a
    about=$(wait_for_window "About Fernwick" 2) && break
done
[ -n "$about" ] || fail "the About box did not open (output: $(cat "$log"))"
eval "$(xdotool getwindowgeometry --shell "$about")"
# The backend places the client area inside a frame of a pixel or two.
[ $((X % 8)) -le 2 ] || fail "the About box is at x = $X, not on a multiple of 8"
take_screenshot "$outdir/raskovel_about.png"

# OK closes the About box; File, Exit ends the program.
xdotool windowfocus --sync "$about" key Return
wait_until_gone "$about" || fail "OK did not close the About box"
# Alt+F opens the File menu by its mnemonic, E chooses Exit.
for try in 1 2 3 4 5; do
    xdotool windowfocus --sync "$main" key Escape key alt+f
    sleep 0.3
    xdotool key e
    gone_within 2 "$pid" && break
done
wait "$pid"
code=$?
pid=
[ "$code" -eq 0 ] || fail "exit code $code after File, Exit, expected 0 (output: $(cat "$log"))"
echo "raskovel_xvfb: main window, About box and Exit as expected"
