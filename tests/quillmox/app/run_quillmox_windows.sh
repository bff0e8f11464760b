#!/bin/sh
# Quillmox in real windows under a private Xvfb, with screenshots kept in OUTDIR, without a window
# manager or, with the word "openbox", under openbox:
#  0. started without names, the Open dialog takes a typed name for each side, and Match Fields
#     opens for them;
#  1. started with two small tables, Match Fields opens by itself; a constant typed into Static Data
#     replaces the text the box starts with, and a transfer writes it into every record;
#  2. a transfer of 1,000,000 records into a new text file: Enter in ASCII File Format Options, a
#     click on Convert; the meter stands above Match Fields, and a click on its Cancel stops the run
#     with fewer records written than the input holds; Match Fields stays and has the keyboard back:
#     Escape, then Alt+X in the main dialog end the program with code 1;
#  3. a whole transfer: "Reconfigure Successful" stands above Match Fields, Enter on it ends the
#     program with code 0, and the text file holds every record.
# Exit 77 (skipped) without Xvfb, xdotool or (when asked for) openbox.
#   run_quillmox_windows.sh QUILLMOX FLTK_SMOKE X_PROBE OUTDIR [openbox]
set -u
quillmox=$1
smoke=$2
probe=$3
outdir=$4
manager=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
support=$(cd "$here/../../support" && pwd)
big_records=1000000
records=20000

. "$support/xvfb_session.sh"
start_xvfb || exit $?
if [ "$manager" = openbox ]; then
    start_window_manager "$probe" || exit 1
fi
shots=$outdir/windows${manager:+_$manager}
mkdir -p "$shots"

measure_units "$smoke"

work=$runtime_dir/work
mkdir -p "$work"
printf '[intl]\r\niDate=0\r\n' >"$settings/WIN.INI"
/usr/bin/python3 "$here/../../../demo/make_tables.py" "$work" || fail "the small tables could not be made"
/usr/bin/python3 "$here/make_big_table.py" "$work/big.dbf" $big_records || fail "the large table could not be made"
/usr/bin/python3 "$here/make_big_table.py" "$work/some.dbf" $records || fail "the table could not be made"

start() {
    name=$1
    shift
    start_program "$outdir/quillmox_windows${manager:+_$manager}_$name.out" "$work" 120 "$quillmox" "$@"
}

# Clicks the middle of a control given in dialog units (x y width height) of a window.
click_at() {
    xdotool mousemove --window "$1" $(( ($2 + $4 / 2) * bx / 400 )) $(( ($3 + $5 / 2) * by / 800 )) click 1
}

# The newest visible window named exactly $1 other than $2, waiting at most 20 seconds.
wait_for_other() { within 20 other_window "$1" "$2"; }
other_window() {
    for found in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
        [ "$found" != "$2" ] && { echo "$found"; return 0; }
    done
    return 1
}

# Fails unless window $1 stands above window $2 within 5 seconds (what each is named in $3 and $4).
check_above() { within 5 stands_above "$1" "$2" || fail "$3 is not above $4 in the stacking order (places: $places)"; }
stands_above() {
    places=$("$probe" stacking "$1" "$2" | tr '\n' ' ')
    set -- $places
    [ "${1:--1}" -ge 0 ] && [ "${2:--1}" -ge 0 ] && [ "$1" -gt "$2" ]
}

# Ends the program from Match Fields ($1) and the main dialog ($2): Cancel, then Exit, code 1.
cancel_and_exit() {
    click_at "$1" 229 167 34 17  # Cancel
    wait_until_gone "$1" || fail "Match Fields did not close (output: $(cat "$log"))"
    click_at "$2" 196 59 24 14  # Exit
    wait "$pid"
    code=$?
    pid=
    [ "$code" -eq 1 ] || fail "exit code $code after Cancel and Exit, expected 1 (output: $(cat "$log"))"
}

# 0. Both names typed into the Open dialog: Match Fields opens for them.
start open
main=$(wait_for_window Quillmox) || fail "no main dialog (output: $(cat "$log"))"
chooser=$(wait_for_window "Select Input File") || fail "no Open dialog (output: $(cat "$log"))"
check_above "$chooser" "$main" "the Open dialog" "the main dialog"
# The name box has the keyboard with its text selected: typing replaces it.
wait_for_focus "$chooser" || fail "the Open dialog did not take the keyboard"
xdotool type --delay 30 cust.dbf
take_screenshot "$shots/open_dialog.png"
xdotool key Return
wait_until_gone "$chooser" || fail "the Open dialog did not take the name (output: $(cat "$log"))"
click_at "$main" 12 60 50 16  # Output File
chooser=$(wait_for_window "Select Output File") || fail "no Open dialog for the output (output: $(cat "$log"))"
wait_for_focus "$chooser" || fail "the Open dialog for the output did not take the keyboard"
xdotool type --delay 30 orders.dbf
xdotool key Return
wait_until_gone "$chooser" || fail "the Open dialog did not take the output name (output: $(cat "$log"))"
click_at "$main" 182 22 53 21  # Match Fields
match=$(wait_for_window "Match Fields") || fail "Match Fields did not open for the typed names (output: $(cat "$log"))"
cancel_and_exit "$match" "$main"

# 1. Match Fields from the command line.
start match cust.dbf orders.dbf
main=$(wait_for_window Quillmox) || fail "no main dialog (output: $(cat "$log"))"
match=$(wait_for_window "Match Fields") || fail "Match Fields did not open (output: $(cat "$log"))"
check_above "$match" "$main" "Match Fields" "the main dialog"
take_screenshot "$shots/match_fields.png"
# "Static Data..." is selected; CITY, the first output field, is matched with it.
click_at "$match" 165 29 100 8  # CITY
click_at "$match" 120 51 33 20  # Match
static=$(wait_for_window "Static Data") || fail "no Static Data dialog (output: $(cat "$log"))"
check_above "$static" "$match" "Static Data" "Match Fields"
# Match Fields takes no input while Static Data runs: a click on its Cancel only brings Static Data
# forward, and the keyboard stays there.
click_at "$match" 229 167 34 17  # Match Fields' Cancel
check_above "$static" "$match" "Static Data" "Match Fields"
# The edit shows "Static Data..." selected, with the keyboard: what is typed replaces it.
wait_for_focus "$static" || fail "Static Data does not have the keyboard"
xdotool type --delay 30 Berlin
take_screenshot "$shots/static_data.png"
xdotool key Return
wait_until_gone "$static" || fail "Static Data did not close (output: $(cat "$log"))"
click_at "$match" 229 141 34 17  # Convert
done_box=$(wait_for_other Quillmox "$main") || fail "no \"Reconfigure Successful\" (output: $(cat "$log"))"
wait_for_focus "$done_box" || fail "\"Reconfigure Successful\" does not have the keyboard"
xdotool key Return
wait "$pid"
code=$?
pid=
[ "$code" -eq 0 ] || fail "exit code $code after the transfer with a constant, expected 0 (output: $(cat "$log"))"
cities=$(/usr/bin/python3 -c 'import dbfread, sys; print(",".join(r["CITY"] for r in dbfread.DBF(sys.argv[1])))' \
    "$work/orders.dbf") || fail "orders.dbf cannot be read"
[ "$cities" = "Berlin,Berlin,Berlin" ] || fail "orders.dbf has the cities \"$cities\", expected Berlin three times"

# 2. A large transfer, cancelled on the meter.
start cancel big.dbf big.txt
main=$(wait_for_window Quillmox) || fail "no main dialog (output: $(cat "$log"))"
options=$(wait_for_window "Ascii Format ... big.txt") || fail "no ASCII File Format Options (output: $(cat "$log"))"
take_screenshot "$shots/ascii_options.png"
xdotool windowfocus --sync "$options" key Return
match=$(wait_for_window "Match Fields") || fail "Match Fields did not open (output: $(cat "$log"))"
take_screenshot "$shots/match_fields_linked.png"
click_at "$match" 229 141 34 17  # Convert
meter=$(wait_for_window "Reconfiguring File") || fail "no meter appeared (output: $(cat "$log"))"
# The program is held while the click is made, so that however slow this machine, the click comes
# while the run goes on; the server keeps the click until the program takes it.
held=$(xdotool getwindowpid "$meter") || fail "the meter names no process"
kill -STOP "$held"
xdotool search --onlyvisible --name "^Reconfiguring File\$" | grep -qx "$meter" ||
    fail "the run ended before the meter could be clicked"
check_above "$meter" "$match" "the meter" "Match Fields"
take_screenshot "$shots/meter.png"
click_at "$meter" 59 60 30 14  # the meter's Cancel
kill -CONT "$held"
held=
# The run says what it left while the meter shows: "Cancelled: ... records written to big.txt; they
# are kept.", answered with Enter.
cancelled=$(wait_for_other Quillmox "$main") || fail "no word of what the Cancel left (output: $(cat "$log"))"
wait_for_focus "$cancelled" || fail "the word of what the Cancel left does not have the keyboard"
xdotool key Return
wait_until_gone "$cancelled" || fail "Enter did not answer the word of what the Cancel left"
wait_until_gone "$meter" || fail "the meter stayed after its Cancel (output: $(cat "$log"))"
kill -0 "$pid" 2>/dev/null || fail "the program ended after Cancel on the meter (output: $(cat "$log"))"
lines=$(wc -l <"$work/big.txt")
[ "$lines" -gt 0 ] && [ "$lines" -lt $big_records ] ||
    fail "big.txt has $lines lines after Cancel on the meter, expected some but fewer than $big_records"
echo "cancelled after $lines of $big_records records"
# The keyboard comes back to Match Fields when the meter closes, and to the main dialog after it:
# Escape cancels Match Fields, Alt+X is Exit.
wait_for_focus "$match" || fail "Match Fields did not get the keyboard back after the meter closed"
xdotool key Escape
wait_until_gone "$match" || fail "Escape did not reach Match Fields after the meter closed (output: $(cat "$log"))"
wait_for_focus "$main" || fail "the main dialog did not get the keyboard back after Match Fields closed"
xdotool key alt+x
wait "$pid"
code=$?
pid=
[ "$code" -eq 1 ] || fail "exit code $code after Escape and Alt+X, expected 1 (output: $(cat "$log"))"

# 3. A whole transfer.
start transfer some.dbf some.txt
main=$(wait_for_window Quillmox) || fail "no main dialog (output: $(cat "$log"))"
options=$(wait_for_window "Ascii Format ... some.txt") || fail "no ASCII File Format Options (output: $(cat "$log"))"
xdotool windowfocus --sync "$options" key Return
match=$(wait_for_window "Match Fields") || fail "Match Fields did not open (output: $(cat "$log"))"
click_at "$match" 229 141 34 17  # Convert
done_box=$(wait_for_other Quillmox "$main") || fail "no \"Reconfigure Successful\" (output: $(cat "$log"))"
check_above "$done_box" "$match" "\"Reconfigure Successful\"" "Match Fields"
take_screenshot "$shots/transfer_done.png"
# The box has the keyboard: Enter alone answers it.
wait_for_focus "$done_box" || fail "\"Reconfigure Successful\" does not have the keyboard"
xdotool key Return
wait "$pid"
code=$?
pid=
[ "$code" -eq 0 ] || fail "exit code $code after the transfer, expected 0 (output: $(cat "$log"))"

lines=$(wc -l <"$work/some.txt")
[ "$lines" -eq $records ] || fail "some.txt has $lines lines, expected $records"
first=$(head -n 1 "$work/some.txt")
[ "$first" = "$(printf '"CUSTOMER 000000","0.00"\r')" ] || fail "the first line is $first"
last=$(tail -n 1 "$work/some.txt")
[ "$last" = "$(printf '"CUSTOMER %06d","%d.%02d"\r' $((records - 1)) $(( (records - 1) * 125 / 100 )) $(( (records - 1) * 125 % 100 )))" ] ||
    fail "the last line is $last"
echo "quillmox_windows${manager:+ ($manager)}: owned windows on top, Cancel on the meter and a whole transfer as expected"
