#!/bin/sh
# Quillmox in real windows under a private Xvfb, with screenshots kept in OUTDIR:
#  1. started with two small tables, Match Fields opens by itself with its three lists filled; Cancel,
#     then Exit ends the program with code 1;
#  2. a whole transfer of a large table into a new text file, driven by key presses and clicks: Enter
#     in ASCII File Format Options, a click on Convert, the meter on screen, Enter on "Reconfigure
#     Successful"; the program ends with code 0 and the text file holds every record.
# Exit 77 (skipped) without Xvfb or xdotool.
#   run_quillmox_windows.sh QUILLMOX FLTK_SMOKE OUTDIR
set -u
quillmox=$1
smoke=$2
outdir=$3
here=$(cd "$(dirname "$0")" && pwd)
fltk_tests=$here/../../platform/ui/fltk
records=60000

. "$fltk_tests/xvfb_session.sh"
# The window backend's leak suppressions live beside the session helpers.
session_dir=$(cd "$fltk_tests" && pwd)
start_xvfb || exit $?

set -- $(env -u FERNWICK_UI -u FERNWICK_SCRIPT timeout 20 "$smoke" --units | sed -n 's/^units //p')
[ $# -eq 2 ] || fail "the dialog base units could not be measured"
bx=$1 by=$2

work=$runtime_dir/work
settings=$runtime_dir/settings
mkdir -p "$work" "$settings"
printf '[intl]\r\niDate=0\r\n' >"$settings/WIN.INI"
/usr/bin/python3 "$here/../../../demo/make_tables.py" "$work" || fail "the small tables could not be made"
/usr/bin/python3 "$here/make_big_table.py" "$work/big.dbf" $records || fail "the large table could not be made"

start() {
    log=$outdir/quillmox_windows_$1.out
    shift
    (cd "$work" && env -u FERNWICK_UI -u FERNWICK_SCRIPT FERNWICK_WINDIR="$settings" timeout 60 "$quillmox" "$@") \
        >"$log" 2>&1 &
    pid=$!
}

# Clicks the middle of a control given in dialog units (x y width height) of a window.
click_at() {
    xdotool mousemove --window "$1" $(( ($2 + $4 / 2) * bx / 4 )) $(( ($3 + $5 / 2) * by / 8 )) click 1
}

# The newest visible window named exactly $1 other than $2, waiting at most 20 seconds.
wait_for_other() {
    tries=0
    while [ $tries -lt 200 ]; do
        for found in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
            [ "$found" != "$2" ] && { echo "$found"; return 0; }
        done
        sleep 0.1
        tries=$((tries + 1))
    done
    return 1
}

# 1. Match Fields from the command line.
start match cust.dbf orders.dbf
main=$(wait_for_window Quillmox) || fail "no main dialog (output: $(cat "$log"))"
match=$(wait_for_window "Match Fields") || fail "Match Fields did not open (output: $(cat "$log"))"
sleep 0.5
take_screenshot "$outdir/quillmox_match_fields.png"
click_at "$match" 229 167 34 17  # Cancel
sleep 0.5
take_screenshot "$outdir/quillmox_main_dialog.png"
click_at "$main" 196 59 24 14  # Exit
wait "$pid"
code=$?
pid=
[ "$code" -eq 1 ] || fail "exit code $code after Cancel and Exit, expected 1 (output: $(cat "$log"))"

# 2. The whole transfer.
start transfer big.dbf big.txt
main=$(wait_for_window Quillmox) || fail "no main dialog (output: $(cat "$log"))"
options=$(wait_for_window "Ascii Format ... big.txt") || fail "no ASCII File Format Options (output: $(cat "$log"))"
sleep 0.3
take_screenshot "$outdir/quillmox_ascii_options.png"
xdotool windowfocus --sync "$options" key Return
match=$(wait_for_window "Match Fields") || fail "Match Fields did not open (output: $(cat "$log"))"
sleep 0.3
take_screenshot "$outdir/quillmox_match_fields_linked.png"
click_at "$match" 229 141 34 17  # Convert
meter=$(wait_for_window "Reconfiguring File") || fail "no meter appeared (output: $(cat "$log"))"
sleep 0.3
take_screenshot "$outdir/quillmox_meter.png"
done_box=$(wait_for_other Quillmox "$main") || fail "no \"Reconfigure Successful\" (output: $(cat "$log"))"
sleep 0.3
take_screenshot "$outdir/quillmox_transfer_done.png"
xdotool windowfocus --sync "$done_box" key Return
wait "$pid"
code=$?
pid=
[ "$code" -eq 0 ] || fail "exit code $code after the transfer, expected 0 (output: $(cat "$log"))"

lines=$(wc -l <"$work/big.txt")
[ "$lines" -eq $records ] || fail "big.txt has $lines lines, expected $records"
first=$(head -n 1 "$work/big.txt")
[ "$first" = "$(printf '"CUSTOMER 000000","0.00"\r')" ] || fail "the first line is $first"
last=$(tail -n 1 "$work/big.txt")
[ "$last" = "$(printf '"CUSTOMER %06d","%d.%02d"\r' $((records - 1)) $(( (records - 1) * 125 / 100 )) $(( (records - 1) * 125 % 100 )))" ] ||
    fail "the last line is $last"
echo "quillmox_windows: Match Fields, the meter and a whole transfer as expected"
