#!/bin/sh
# Quillmox's dialogs at 96 and at 192 dots per inch under a private Xvfb, kept as screenshots in
# OUTDIR/dpi_N: the Open dialog, ASCII File Format Options (both layouts) and Match Fields. At 192 dots per inch
# (the desktop's Xft.dpi) the dialog units are twice those at 96, and Match Fields is as wide as its
# template says in them. Exit 77 (skipped) without Xvfb or xdotool.
#   run_dpi_screenshots.sh QUILLMOX FLTK_SMOKE X_PROBE OUTDIR
set -u
quillmox=$1
smoke=$2
probe=$3
outdir=$4
here=$(cd "$(dirname "$0")" && pwd)
support=$(cd "$here/../../support" && pwd)

. "$support/xvfb_session.sh"
xvfb_screen=2048x1536
start_xvfb || exit $?

work=$runtime_dir/work
mkdir -p "$work"
/usr/bin/python3 "$here/../../../demo/make_tables.py" "$work" || fail "the small tables could not be made"

# One run of the program at the display's dots per inch, its output in its own log.
start() {
    name=$1
    shift
    start_program "$outdir/dpi_$name.out" "$work" 60 "$quillmox" "$@"
}

finish() {
    wait "$pid"
    pid=
}

for dpi in 96 192; do
    "$probe" dpi "$dpi"
    measure_units "$smoke"
    eval "bx_$dpi=$bx by_$dpi=$by"
    shots=$outdir/dpi_$dpi
    mkdir -p "$shots"
    rm -f "$work"/new.*
    printf 'Ada Lovelace  18151210\r\n' >"$work/new.txt"

    start "${dpi}_open"
    chooser=$(wait_for_window "Select Input File") || fail "no Open dialog at $dpi dpi (output: $(cat "$log"))"
    take_screenshot "$shots/open_dialog.png"
    xdotool windowfocus --sync "$chooser" key Escape
    main=$(wait_for_window Quillmox) || fail "no main dialog at $dpi dpi"
    xdotool windowfocus --sync "$main" key alt+x
    finish

    start "${dpi}_options" cust.dbf new.txt
    options=$(wait_for_window "Ascii Format ... new.txt") || fail "no ASCII File Format Options at $dpi dpi (output: $(cat "$log"))"
    take_screenshot "$shots/ascii_options.png"
    # Fixed Length shows the other group, with the file's first line; Delimitted comes back.
    xdotool windowfocus --sync "$options" key alt+x
    take_screenshot "$shots/ascii_options_fixed.png"
    xdotool key alt+d
    xdotool key Return
    match=$(wait_for_window "Match Fields") || fail "no Match Fields at $dpi dpi (output: $(cat "$log"))"
    take_screenshot "$shots/match_fields.png"
    eval "$(xdotool getwindowgeometry --shell "$match")"
    expected=$(( 273 * bx / 400 ))
    [ $(( WIDTH - expected )) -ge -2 ] && [ $(( WIDTH - expected )) -le 2 ] ||
        fail "Match Fields is $WIDTH pixels wide at $dpi dpi, expected about $expected"
    xdotool windowfocus --sync "$match" key Escape
    main=$(wait_for_window Quillmox) || fail "no main dialog at $dpi dpi"
    xdotool windowfocus --sync "$main" key alt+x
    finish
done

# Twice the dots per inch, twice the dialog units (within 10 per cent, as font sizes are whole).
for pair in "$bx_96 $bx_192" "$by_96 $by_192"; do
    set -- $pair
    [ $(( $2 * 10 )) -ge $(( $1 * 19 )) ] && [ $(( $2 * 10 )) -le $(( $1 * 21 )) ] ||
        fail "dialog units of $1 at 96 dpi and $2 at 192 dpi (hundredths of a pixel)"
done
echo "dpi_screenshots: units $bx_96 x $by_96 at 96 dpi, $bx_192 x $by_192 at 192 dpi"
