#!/bin/sh
# Quillmox on a 1280 x 900 screen under openbox at 96 and at 192 dots per inch, driven by keys and
# clicks, with screenshots kept in OUTDIR/screen_N:
#  - ASCII File Format Options on a semicolon CSV with a header line in UTF-8: the preview under the
#    choices changes with each of them (typed ";" into Other, the header line, UTF-8), the typed
#    separator is what OK saves (Other was chosen by typing), and the dialog lies inside the screen;
#  - Match Fields, the main dialog and the Open dialog lie whole inside the screen;
#  - a message box is tall enough for its text and its button at either scale;
#  - the main dialog shows long names shortened.
# Exit 77 (skipped) without Xvfb, xdotool, openbox or imagemagick.
#   run_any_screen.sh QUILLMOX X_PROBE OUTDIR
set -u
quillmox=$1
probe=$2
outdir=$3
here=$(cd "$(dirname "$0")" && pwd)
support=$(cd "$here/../../support" && pwd)

. "$support/xvfb_session.sh"
need compare
need xwininfo
need xprop
xvfb_screen=1280x900
start_xvfb || exit $?
start_window_manager "$probe" || exit 1

work=$runtime_dir/work
long=$work/a_folder_with_a_rather_long_name_for_the_customers_of_the_year/and_another_one_below_it
mkdir -p "$long"
/usr/bin/python3 "$here/../../../demo/make_tables.py" "$work" || fail "the small tables could not be made"
printf 'Name;City;Born\r\nZo\303\253;Z\303\274rich;1990\r\n\305\201ukasz;\305\201\303\263d\305\272;1985\r\nAda;London;1815\r\n' \
    >"$long/people.csv"

# The dialog units of window $1 (its client area is the template's size $2 x $3 units): ux and uy,
# in hundredths of a pixel a unit, and its place.
units_of() {
    place_of "$1"
    ux=$(( WIDTH * 100 / $2 )) uy=$(( HEIGHT * 100 / $3 ))
}
# Clicks the middle of a control given in dialog units (x y width height) of window $1.
click_at() {
    xdotool mousemove --window "$1" $(( ($2 + $4 / 2) * ux / 100 )) $(( ($3 + $5 / 2) * uy / 100 )) click 1
}
# Saves the part of the last screenshot that shows the preview of window $1 (its units known).
preview_crop() {
    convert "$1" -crop "$(( 320 * ux / 100 ))x$(( 78 * uy / 100 ))+$(( X + 7 * ux / 100 ))+$(( Y + 224 * uy / 100 ))" \
        +repage "$2"
}
differs() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1)" != 0 ]; }
# The place of window $1's client area on the screen (X, Y, WIDTH, HEIGHT) and of its frame (left,
# top, right, bottom), as the server and the window manager tell them.
place_of() {
    set -- $(xwininfo -id "$1" | sed -n 's/^ *Absolute upper-left [XY]: *//p; s/^ *Width: *//p; s/^ *Height: *//p')
    X=$1 Y=$2 WIDTH=$3 HEIGHT=$4
}
frame_of() {
    set -- $(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ',')
    left=${1:-0} right=${2:-0} top=${3:-0} bottom=${4:-0}
}
# Fails unless window $1 (named $2) lies inside the screen, frame and all.
check_inside() {
    within 5 inside "$1" || fail "$2 at $dpi dpi: its client area at $X,$Y, $WIDTH x $HEIGHT, in a frame of" \
        "$left $right $top $bottom, is not inside the 1280 x 900 screen"
}
inside() {
    place_of "$1"
    frame_of "$1"
    [ $(( X - left )) -ge 0 ] && [ $(( Y - top )) -ge 0 ] && [ $(( X + WIDTH + right )) -le 1280 ] &&
        [ $(( Y + HEIGHT + bottom )) -le 900 ]
}

for dpi in 96 192; do
    "$probe" dpi "$dpi"
    shots=$outdir/screen_$dpi
    mkdir -p "$shots"
    rm -f "$long"/people.as? "$work"/new.*
    start_program "$outdir/screen_$dpi.out" "$work" 90 "$quillmox" "$long/people.csv" new.dbf
    options=$(wait_for_window "Ascii Format ... $long/people.csv") ||
        fail "no ASCII File Format Options at $dpi dpi (output: $(cat "$log"))"
    check_inside "$options" "ASCII File Format Options"
    units_of "$options" 333 306
    take_screenshot "$shots/ascii_options_presets.png" >/dev/null
    preview_crop "$shots/ascii_options_presets.png" "$shots/preview_0.png"
    # Each choice in turn: the preview is another picture after each.
    step=0
    # The file is UTF-8, which the dialog starts with: Windows ANSI is the other character set.
    for choice in other header ansi; do
        case $choice in
            other) click_at "$options" 178 117 20 12; xdotool type ';' ;;
            header) click_at "$options" 108 55 124 10 ;;
            ansi) click_at "$options" 255 68 68 10 ;;
        esac
        take_screenshot "$shots/ascii_options_$choice.png" >/dev/null
        preview_crop "$shots/ascii_options_$choice.png" "$shots/preview_$((step + 1)).png"
        differs "$shots/preview_$step.png" "$shots/preview_$((step + 1)).png" ||
            fail "the preview did not change with the choice '$choice' at $dpi dpi"
        step=$((step + 1))
    done
    xdotool windowfocus --sync "$options" key Return
    match=$(wait_for_window "Match Fields") || fail "no Match Fields at $dpi dpi (output: $(cat "$log"))"
    check_inside "$match" "Match Fields"
    take_screenshot "$shots/match_fields.png" >/dev/null
    # The typed separator chose Other: OK saved a semicolon, with the header line and UTF-8.
    [ "$(head -c 2 "$long/people.asd")" = "0;" ] || fail "OK saved '$(cat "$long/people.asd")' at $dpi dpi"
    xdotool windowfocus --sync "$match" key Escape
    main=$(wait_for_window Quillmox) || fail "no main dialog at $dpi dpi"
    check_inside "$main" "the main dialog"
    take_screenshot "$shots/main_dialog_long_names.png" >/dev/null
    # The input's name once more as the output: "File Names Must Be Different".
    xdotool windowfocus --sync "$main" key alt+o
    chooser=$(wait_for_window "Select Output File") || fail "no Open dialog at $dpi dpi"
    wait_for_focus "$chooser" || fail "the Open dialog did not take the keyboard"
    check_inside "$chooser" "the Open dialog"
    xdotool type --delay 20 "$long/people.csv"
    xdotool key Return
    box=$(wait_for_window "Fernwick For Windows!") || fail "no message box at $dpi dpi (output: $(cat "$log"))"
    check_inside "$box" "the message box"
    take_screenshot "$shots/message_box.png" >/dev/null
    place_of "$box"
    eval "box_$dpi=$HEIGHT"
    xdotool windowfocus --sync "$box" key Return
    main=$(wait_for_window Quillmox) || fail "no main dialog after the message at $dpi dpi"
    xdotool windowfocus --sync "$main" key alt+x
    wait "$pid"
    pid=
done
# The message box grows with the display: at 192 dots per inch about twice as tall as at 96.
[ $(( box_192 * 10 )) -ge $(( box_96 * 18 )) ] ||
    fail "the message box is $box_96 pixels tall at 96 dpi and only $box_192 at 192"
echo "any_screen: dialogs inside the screen, the preview following each choice; screenshots in $outdir"
