#!/usr/bin/env bash
# Quillmox's command line: --help and --version; a conversion writes the same bytes as the dialogs
# driven by a script for the same files; two conversions at once; --append and --replace; and a
# table of command lines that cannot run, each with exit code 2, its message, and nothing written.
# Usage: command_line.sh BIN_DIR SOURCE_DIR
set -u
bin=$(cd "$1" && pwd)
source_dir=$(cd "$2" && pwd)
fixtures=$source_dir/demo/files  # the demo's table cust.dbf with its memo file
quillmox=$bin/quillmox
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/settings" "$root/runtime"
chmod 700 "$root/runtime"
printf '[intl]\r\niDate=0\r\n' >"$root/settings/WIN.INI"
export FERNWICK_WINDIR=$root/settings XDG_RUNTIME_DIR=$root/runtime
unset DISPLAY WAYLAND_DISPLAY FERNWICK_SCRIPT FERNWICK_UI FERNWICK_LIBPATH
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# A fresh folder holding the files of a fixture folder (the demo's by default); prints its name.
fresh() {
  local dir
  dir=$(mktemp -d "$root/work.XXXX")
  cp -R "${1:-$fixtures}/." "$dir/"
  echo "$dir"
}

# Runs Quillmox in a folder: run DIR ARGS...; sets code, out and err.
run() {
  local dir=$1
  shift
  (cd "$dir" && timeout 60 "$quillmox" "$@" >"$root/out" 2>"$root/err" </dev/null)
  code=$?
  out=$(cat "$root/out")
  err=$(cat "$root/err")
}

# The number of records an xBase table's header counts.
record_count() { od -An -t u4 -j 4 -N 4 "$1" | tr -d ' '; }

# --help and --version, and their short forms: standard output, nothing on standard error, code 0.
for option in --help -h --version -V; do
  run "$root" "$option"
  [ "$code" -eq 0 ] && [ -n "$out" ] && [ -z "$err" ] || fail "$option: code $code, out '$out', err '$err'"
done
for option in --convert --strict --dry-run --no-sync semicolon; do
  case $(run "$root" -h; echo "$out") in *"$option"*) ;; *) fail "--help does not show $option" ;; esac
done

# The dialogs and the conversion, each on the same files in a folder of its own: the fixture folder
# (empty for the demo's), the names the dialogs start with (none: the Open dialogs choose them), the
# script, and the conversion's names and options.
# 1. A new text file, delimited as the ASCII File Format Options dialog presets it.
# 2. A new table.
# 3. A new text file with a header line, tabs between values, none enclosed, in UTF-8.
# 4. A new text file whose numbers have a decimal comma.
# 6. A new text file in UTF-16.
# 5. A fixed-length text with two-digit years into a table's date field, with day-month-year dates
#    and the 20th century chosen in Date Format; the run's report tells of a date it stored empty.
dates=$source_dir/tests/scenarios/quillmox/date_plain_ok/files
# The controls the scripts name, as the dialogs' headers name them: OK (IDOK), Output File
# (kOutputFileButton); in ASCII File Format Options kDelimitedButton, kFieldNamesLineBox,
# kTabsButton, kNothingButton, kUtf8Button, kUtf16Button and kDecimalCommaBox; in Date Format kDayMonthYearButton
# and kCenturyBox.
ok=1 output_file=120
delimited=297 field_names_line=320 tab_separator=319 nothing=307 utf8=333 utf16=336 decimal_comma=335
day_month_year=303 century=309
cases=(
  "||open cust.dbf;click $output_file;open people.txt;answer YES;click $ok;click $ok;click $ok;answer OK|cust.dbf people.txt"
  "||open cust.dbf;click $output_file;open copy.dbf;answer YES;click $ok;click $ok;answer OK|cust.dbf copy.dbf"
  "||open cust.dbf;click $output_file;open tabs.txt;answer YES;click $delimited;click $field_names_line;click $tab_separator;click $nothing;click $utf8;click $ok;click $ok;click $ok;answer OK|cust.dbf tabs.txt --header --separator tab --delimiter none --charset utf8"
  "||open cust.dbf;click $output_file;open comma.txt;answer YES;click $decimal_comma;click $ok;click $ok;click $ok;answer OK|cust.dbf comma.txt --decimal-comma"
  "||open cust.dbf;click $output_file;open wide.txt;answer YES;click $field_names_line;click $utf16;click $ok;click $ok;click $ok;answer OK|cust.dbf wide.txt --header --charset utf16"
  "$dates|in.txt out.dbf|click $ok;click $ok;click $day_month_year;type $century 20;click $ok;answer OK;answer OK|in.txt out.dbf --date-order dmy --century 20"
)
tabs= wide=
for row in "${cases[@]}"; do
  IFS='|' read -r folder names script conversion <<<"$row"
  dialogs=$(fresh "$folder")
  tr ';' '\n' <<<"$script" >"$dialogs.script"
  # shellcheck disable=SC2086
  (cd "$dialogs" && FERNWICK_SCRIPT=$dialogs.script FERNWICK_TRANSCRIPT=$dialogs.transcript \
     timeout 60 "$quillmox" $names </dev/null)
  [ $? -eq 0 ] || { fail "$conversion: the dialogs did not convert: $(cat "$dialogs.transcript")"; continue; }
  converted=$(fresh "$folder")
  # shellcheck disable=SC2086
  run "$converted" --convert $conversion
  [ "$code" -eq 0 ] || fail "$conversion: --convert ended with $code: $err"
  [ "${err##*$'\n'}" = "quillmox: Reconfigure Successful" ] || fail "$conversion: --convert said '$err'"
  for file in "$dialogs"/*; do
    name=$(basename "$file")
    cmp -s "$file" "$converted/$name" || fail "$conversion: $name differs between the dialogs and --convert"
  done
  [ "$(ls "$dialogs")" = "$(ls "$converted")" ] || fail "$conversion: the files differ: $(ls "$dialogs") / $(ls "$converted")"
  [ -f "$converted/tabs.txt" ] && tabs=$converted/tabs.txt
  [ -f "$converted/wide.txt" ] && wide=$converted/wide.txt
done
[ "$(head -n 1 "$tabs")" = "$(printf 'NAME\tBORN\tNOTES\tAMOUNT\r')" ] ||
  fail "tabs.txt does not start with its header line: $(head -n 1 "$tabs" | od -c | head -n 2)"
# The date case is one only when the choice shows in the table and the report on standard error:
# 1/5/93 is the 1st of May 2093, 12/31/93 no possible date.
grep -q 20930501 "$converted/out.dbf" || fail "the dates chosen on the command line are not in the table"
case $err in *"no possible date, stored empty: 1"*) ;; *) fail "the run's report is not on standard error: $err" ;; esac

# The UTF-16 text holds its header line and the three records behind its byte order mark; records
# added to it are UTF-16 too, whatever character set the command line chooses.
[ "$(head -c 2 "$wide" | od -An -t x1 | tr -d ' ')" = fffe ] || fail "wide.txt does not start with UTF-16's mark"
[ "$(iconv -f UTF-16 -t UTF-8 "$wide" | head -n 1)" = "$(printf '"NAME","BORN","NOTES","AMOUNT"\r')" ] ||
  fail "wide.txt does not read as UTF-16: $(od -c "$wide" | head -n 2)"
run "$(dirname "$wide")" --convert cust.dbf wide.txt --append --charset ansi
[ "$code" -eq 0 ] || fail "appending to wide.txt ended with $code: $err"
[ "$(iconv -f UTF-16 -t UTF-8 "$wide" | tr -d '\r' | grep -c Lovelace)" -eq 2 ] ||
  fail "the records added to wide.txt are not UTF-16: $(od -c "$wide" | tail -n 4)"

# Without iDate in WIN.INI the system's date order is the locale's: day first in en_GB, so 1/5/93 is
# the 1st of May (12/31/93 no possible date), where the C locale reads the 5th of January.
locales=$root/locales
mkdir -p "$locales" "$root/no-idate"
localedef -i en_GB -f UTF-8 -c "$locales/en_GB.UTF-8" 2>/dev/null || fail "the en_GB locale could not be made"
for row in "C|19931231 19930105" "en_GB.UTF-8|          19930501"; do
  IFS='|' read -r locale stored <<<"$row"
  dir=$(fresh "$dates")
  (cd "$dir" && LOCPATH=$locales LC_ALL=$locale FERNWICK_WINDIR=$root/no-idate timeout 60 "$quillmox" \
     --convert in.txt out.dbf 2>/dev/null)
  grep -q -- "$stored" "$dir/out.dbf" || fail "with LC_ALL=$locale the dates were not stored as '$stored'"
done

# A new text is written in UTF-8 under a UTF-8 locale, in Windows ANSI under another: its format
# file says so, or says nothing for the default.
for row in "C|0,\"" "en_GB.UTF-8|0,\"065001"; do
  IFS='|' read -r locale saved <<<"$row"
  dir=$(fresh)
  (cd "$dir" && LOCPATH=$locales LC_ALL=$locale timeout 60 "$quillmox" --convert cust.dbf new.txt 2>/dev/null)
  [ "$(cat "$dir/new.asd")" = "$saved" ] || fail "with LC_ALL=$locale a new text's format file holds '$(cat "$dir/new.asd")'"
done

# Two conversions at once from one input, while a copy in windows holds the single-copy lock.
both=$(fresh)
mkfifo "$root/windows.script"
(cd "$both" && FERNWICK_SCRIPT=$root/windows.script FERNWICK_TRANSCRIPT=$root/windows.transcript \
   timeout 60 "$quillmox" </dev/null) &
windows=$!
exec 3>"$root/windows.script"
(cd "$both" && timeout 60 "$quillmox" --convert cust.dbf one.txt 2>"$root/one.err") &
first=$!
(cd "$both" && timeout 60 "$quillmox" --convert cust.dbf two.txt 2>"$root/two.err") &
second=$!
wait "$first" || fail "the first of two conversions at once: $(cat "$root/one.err")"
wait "$second" || fail "the second of two conversions at once: $(cat "$root/two.err")"
cmp -s "$both/one.txt" "$both/two.txt" && [ -s "$both/one.txt" ] || fail "two conversions at once wrote different texts"
printf 'open-cancel\nclick 2\n' >&3
exec 3>&-
wait "$windows"

# --append adds to the records an output holds, --replace puts the input's in their place.
kept=$(fresh)
run "$kept" --convert cust.dbf kept.dbf
run "$kept" --convert cust.dbf kept.dbf --append
[ "$code" -eq 0 ] && [ "$(record_count "$kept/kept.dbf")" -eq 6 ] || fail "--append: code $code, $(record_count "$kept/kept.dbf") records, $err"
run "$kept" --convert cust.dbf kept.dbf --replace
[ "$code" -eq 0 ] && [ "$(record_count "$kept/kept.dbf")" -eq 3 ] || fail "--replace: code $code, $(record_count "$kept/kept.dbf") records, $err"

# One table under two names, a symbolic link or a hard link as the output: a command line that
# cannot run, refused before anything is written, --replace and all.
twice=$(fresh)
ln -s cust.dbf "$twice/link.dbf"
ln "$twice/cust.dbf" "$twice/hard.dbf"
kept_bytes=$(md5sum "$twice/cust.dbf" "$twice/cust.dbt")
for other in ./cust.dbf link.dbf hard.dbf; do
  run "$twice" --convert cust.dbf "$other" --replace
  [ "$code" -eq 2 ] && [ "$err" = "quillmox: File Names Must Be Different" ] || fail "cust.dbf into $other: code $code, '$err'"
done
[ "$kept_bytes" = "$(md5sum "$twice/cust.dbf" "$twice/cust.dbt")" ] || fail "a table under two names was changed"

# A file-size limit (ulimit -f) stops a conversion's writes as a full disk does: the conversion ends
# with 1 and names the file, a new table counts only the whole records it holds, and a text replaced
# with --replace is left as it was, with nothing beside it. Were the limit's signal not ignored, the
# first write past the limit would end the program without a word.
limited=$(fresh)
make_table() { python3 "$source_dir/tests/quillmox/app/make_big_table.py" "$limited/$1" "$2"; }
make_table big.dbf 20000
make_table small.dbf 3
run "$limited" --convert small.dbf old.csv --header
cp "$limited/old.csv" "$root/old.csv"
listed=$(ls "$limited")
for row in "new.dbf|WriteRecord: Cannot write new.dbf; it keeps the records written before" \
           "old.csv --replace --header|so old.csv has been left as it was"; do
  IFS='|' read -r words message <<<"$row"
  # shellcheck disable=SC2086
  (cd "$limited" && ulimit -f 400 && timeout 60 "$quillmox" --convert big.dbf $words >"$root/out" 2>"$root/err" </dev/null)
  code=$?
  err=$(cat "$root/err")
  [ "$code" -eq 1 ] || fail "'$words' under a size limit: code $code, expected 1 ($err)"
  case $err in *"$message"*) ;; *) fail "'$words' under a size limit: said '$err', expected '$message'" ;; esac
done
# The header, then 31 bytes a record, then the end mark.
counted=$(record_count "$limited/new.dbf")
[ "$counted" -gt 0 ] && [ "$counted" -lt 20000 ] && [ "$(stat -c %s "$limited/new.dbf")" -eq $((97 + 31 * counted + 1)) ] ||
  fail "the table under a size limit counts $counted records in $(stat -c %s "$limited/new.dbf") bytes"
cmp -s "$limited/old.csv" "$root/old.csv" || fail "the text replaced under a size limit changed"
[ "$(ls "$limited")" = "$(printf '%s\nnew.dbf' "$listed" | sort)" ] || fail "files were left beside: $(ls "$limited")"

# A text output the user may not write is refused before anything changes, with a message naming
# it, in windows as soon as its name is given and with --convert as a command line that cannot run
# (code 2); its layout is not saved beside it. Run as a user who is not root, for whom permissions
# hold: as root, as nobody in a folder of nobody's.
unprivileged=()
if [ "$(id -u)" -eq 0 ]; then
  unprivileged=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
denied=$(fresh)
mkdir -p "$denied/settings" "$denied/runtime"
cp "$root/settings/WIN.INI" "$denied/settings/"
chmod 755 "$root"
[ "$(id -u)" -eq 0 ] && chown -R 65534:65534 "$denied"
chmod 700 "$denied/runtime"
echo "kept as it was" >"$denied/out.txt"
chmod 444 "$denied/out.txt"
printf 'answer OK\nclick 2\n' >"$denied.script"
chmod 644 "$denied.script"
listed=$(ls "$denied")
as_denied() {
  (cd "$denied" && FERNWICK_WINDIR=$denied/settings XDG_RUNTIME_DIR=$denied/runtime \
     timeout 60 "${unprivileged[@]}" "$quillmox" "$@" >"$root/out" 2>"$root/err" </dev/null)
  code=$?
  err=$(cat "$root/err")
}
refused="Cannot write out.txt - Access denied"
as_denied --convert cust.dbf out.txt --replace
[ "$code" -eq 2 ] && [ "$err" = "quillmox: $refused" ] || fail "--convert into a read-only text: code $code, '$err'"
FERNWICK_SCRIPT=$denied.script FERNWICK_TRANSCRIPT=$denied/transcript as_denied cust.dbf out.txt
grep -q "$refused" "$denied/transcript" && ! grep -q ASCIIOPTIONS "$denied/transcript" ||
  fail "a read-only text output in windows: $(cat "$denied/transcript")"
rm -f "$denied/transcript"
[ "$(cat "$denied/out.txt")" = "kept as it was" ] || fail "the read-only text output was changed"
[ "$(ls "$denied")" = "$listed" ] || fail "files were written beside the read-only text output: $(ls "$denied")"

# The separator in words: each writes the header line with its character between the names.
words=$(fresh)
for row in "comma|," "semicolon|;" "tab|$(printf '\t')" "dot|." "pipe|\|"; do
  IFS='|' read -r word character <<<"$row"
  [ "$word" = pipe ] && character='|'
  run "$words" --convert cust.dbf "$word.txt" --header --separator "$word" --delimiter none
  [ "$code" -eq 0 ] && [ "$(head -n 1 "$words/$word.txt")" = "NAME${character}BORN${character}NOTES${character}AMOUNT"$'\r' ] ||
    fail "--separator $word: code $code, first line '$(head -n 1 "$words/$word.txt")', $err"
done

# --replace into a text that holds other fields writes it as a new text would be written, its fields
# those of the input, where --append finds no field to link.
other=$(fresh)
printf 'A;B\r\n1;2\r\n' >"$other/old.txt"
run "$other" --convert cust.dbf old.txt --append --header --separator semicolon
[ "$code" -eq 1 ] && [ "$(cat "$other/old.txt")" = "$(printf 'A;B\r\n1;2\r')" ] || fail "--append into other fields: code $code, $err"
run "$other" --convert cust.dbf old.txt --replace --header --separator semicolon
run "$other" --convert cust.dbf new.txt --header --separator semicolon
[ "$code" -eq 0 ] && cmp -s "$other/old.txt" "$other/new.txt" || fail "--replace into other fields: code $code, $err"

# --strict: 3 after a run whose report tells of changed values, 0 after a clean one.
strict=$(fresh "$dates")
cp "$fixtures"/cust.* "$strict/"
run "$strict" --convert in.txt out.dbf --strict --date-order dmy
[ "$code" -eq 3 ] && [ "$(record_count "$strict/out.dbf")" -eq 2 ] || fail "--strict with a changed value: code $code, $err"
run "$strict" --convert cust.dbf clean.dbf --strict
[ "$code" -eq 0 ] || fail "--strict on a clean run: code $code, $err"

# --dry-run: the run's report and exit code, and not one byte of any file changed: the outputs, the
# files beside them, the input's side files, a settings folder where a real run would register the
# default driver; nothing left in the temporary folder.
dry=$(fresh "$dates")
cp "$fixtures"/cust.* "$dry/"
printf 'A;B\r\n1;2\r\n' >"$dry/old.txt"
run "$dry" --convert cust.dbf held.dbf
mkdir -p "$root/dry-settings" "$root/dry-tmp"
state() { (cd "$dry" && ls -l --time-style=full-iso . "$root/dry-settings" && md5sum ./*) 2>&1; }
before=$(state)
for row in "0|in.txt out.dbf --date-order dmy|no possible date" "3|in.txt out.dbf --date-order dmy --strict|no possible date" \
           "2|cust.dbf held.dbf|already holds records" "0|cust.dbf held.dbf --replace|would be transferred" \
           "0|cust.dbf new.dbf|would be transferred" \
           "0|cust.dbf new.txt --header --separator semicolon|would be transferred" \
           "0|cust.dbf old.txt --replace --header|would be transferred" "1|cust.dbf old.txt --append|No Fields Selected"; do
  IFS='|' read -r expected words message <<<"$row"
  # shellcheck disable=SC2086
  (cd "$dry" && FERNWICK_WINDIR=$root/dry-settings TMPDIR=$root/dry-tmp timeout 60 "$quillmox" --convert $words --dry-run \
     >"$root/out" 2>"$root/err" </dev/null)
  code=$? err=$(cat "$root/err")
  [ "$code" -eq "$expected" ] || fail "--dry-run $words: code $code, expected $expected ($err)"
  case $err in *"$message"*"dry run: no file was changed") ;; *) fail "--dry-run $words: said '$err'" ;; esac
  case $err in *dry-run.*) fail "--dry-run $words named its scratch files: $err" ;; esac
done
[ "$before" = "$(state)" ] || fail "--dry-run changed files: $(diff <(echo "$before") <(state))"
[ -z "$(ls -A "$root/dry-tmp")" ] || fail "--dry-run left $(ls -A "$root/dry-tmp")"
run "$dry" --convert cust.dbf cust.dbf --dry-run
[ "$code" -eq 2 ] && [ "$err" = "quillmox: File Names Must Be Different" ] || fail "--dry-run into its input: code $code, $err"

# An input the run cannot take says why once, with code 1: a table whose header cannot be read (and
# no word about fields after it), a table without fields. A table or a text without records is said
# so, and its conversion ends with 0: every record there was went across.
empty=$(fresh)
printf 'no table at all, only words enough to fill a table header' >"$empty/bad.dbf"
: >"$empty/none.dbf"
printf 'NAME\r\n' >"$empty/names.txt"
run "$empty" --convert cust.dbf held.dbf
python3 - "$empty/held.dbf" "$empty/zero.dbf" <<'PYTHON'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
header = int.from_bytes(data[8:10], 'little')
data[4:8] = (0).to_bytes(4, 'little')
open(sys.argv[2], 'wb').write(bytes(data[:header]) + b'\x1a')
PYTHON
for row in "bad.dbf|1|ReadHeader: ReadHeader - bad.dbf: its first byte, 0x6E, names no table format" \
           "none.dbf|1|none.dbf has no fields" "zero.dbf|0|zero.dbf holds no records: there is nothing to transfer." \
           "names.txt --header|0|names.txt holds no records: there is nothing to transfer."; do
  IFS='|' read -r words expected message <<<"$row"
  # shellcheck disable=SC2086
  run "$empty" --convert $words out.txt
  [ "$code" -eq "$expected" ] && [ "$err" = "quillmox: $message" ] || fail "--convert $words: code $code, said '$err'"
  # A refused input leaves none of the files the conversion made.
  if [ "$expected" -ne 0 ] && ls "$empty"/out.* >/dev/null 2>&1; then
    fail "--convert $words left $(ls "$empty"/out.*)"
  fi
done
run "$empty" --convert bad.dbf out.dbf
[ "$code" -eq 1 ] && [ ! -e "$empty/out.dbf" ] && [ ! -e "$empty/out.dbt" ] ||
  fail "--convert bad.dbf out.dbf: code $code, left $(cd "$empty" && ls out.db? 2>/dev/null)"

# A memo file that is no file (a named pipe) is named at once; the memos read as empty, and the report
# counts them.
piped=$(fresh)
rm "$piped/cust.dbt"
mkfifo "$piped/cust.dbt"
run "$piped" --convert cust.dbf out.txt
case $err in "quillmox: The memo file cust.dbt is not a file: its memos cannot be read or written"*"taken as empty: 3"*) ;;
  *) fail "a named pipe as memo file: code $code, said '$err'" ;; esac

# Command lines that cannot run: code 2, the message, and the files as they were. held.dbf holds
# records.
usage=$(fresh)
run "$usage" --convert cust.dbf held.dbf
mkdir "$usage/folder"
touch "$usage/empty.txt"
usage_cases=(
  "--bogus|unknown option --bogus"
  "--convert cust.dbf|--convert takes an input and an output file name"
  "--convert cust.dbf held.dbf extra.dbf|--convert takes an input and an output file name"
  "--convert missing.dbf new.dbf|missing.dbf: No such file or directory"
  "--convert folder new.dbf|folder: not a file"
  "--convert empty.txt new.dbf|ASCII Input File Cannot Be Empty."
  "--convert cust.dbf nowhere/new.dbf|nowhere/new.dbf: No such file or directory"
  "--convert cust.dbf held.dbf --frob|unknown option --frob"
  "--convert cust.dbf held.dbf --append --replace|--append and --replace exclude each other"
  "--convert cust.dbf held.dbf --date-order dym|--date-order takes mdy, dmy, ymd or system"
  "--convert cust.dbf held.dbf --century 100|--century takes a number from 0 to 99"
  "--convert cust.dbf held.dbf --century|--century needs a value"
  "--convert cust.dbf held.dbf --separator none|--separator takes comma, semicolon, tab, dot, pipe or one character"
  "cust.dbf held.dbf extra.dbf|at most an input and an output file name can be given, not 3 names"
  "-- a b c d|at most an input and an output file name can be given, not 4 names"
  "--convert cust.dbf held.dbf --charset latin9|--charset takes ansi, dos, utf8 or utf16"
  "--help more|--help takes nothing after it"
  "--convert cust.dbf held.dbf|held.dbf already holds records: give --append to add to them or --replace to replace them"
)
before=$(cd "$usage" && ls -l --time-style=full-iso && md5sum ./*.dbf)
for row in "${usage_cases[@]}"; do
  IFS='|' read -r words message <<<"$row"
  # shellcheck disable=SC2086
  run "$usage" $words
  [ "$code" -eq 2 ] || fail "'$words': code $code, expected 2 ($err)"
  case $err in *"$message"*) ;; *) fail "'$words': said '$err', expected '$message'" ;; esac
done
[ "$before" = "$(cd "$usage" && ls -l --time-style=full-iso && md5sum ./*.dbf)" ] || fail "a refused command line changed the files"

[ $failed -eq 0 ] && echo "command line: all cases passed"
exit $failed
