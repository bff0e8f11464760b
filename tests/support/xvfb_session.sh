# The session of every Xvfb test, sourced with support set to this folder: a private Xvfb on a free
# display number (its screen xvfb_screen, 1024x768 unless set) with its own runtime and settings
# folders, optionally openbox, the tree's programs started on it, bounded waits for windows, and
# everything stopped and removed on exit.

# Runs the command given after $1 every tenth of a second until it succeeds, for at most $1 seconds;
# 0 when it succeeded in time. A status of 2 from the command gives up at once (what it waits for can
# no longer come).
within() {
    within_tenths=$(( $1 * 10 ))
    shift
    within_tries=0
    while [ "$within_tries" -lt "$within_tenths" ]; do
        "$@"
        case $? in
            0) return 0 ;;
            2) return 1 ;;
        esac
        sleep 0.1
        within_tries=$((within_tries + 1))
    done
    return 1
}

need() { command -v "$1" >/dev/null 2>&1 || { echo "SKIP: $1 is not installed"; exit 77; }; }

fail() {
    echo "FAIL: $*"
    exit 1
}

stop_session() {
    [ -n "${held:-}" ] && kill -CONT "$held" 2>/dev/null
    [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
    [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
    [ -n "${runtime_dir:-}" ] && rm -rf "$runtime_dir"
}

# Whether the server has written its display number and answers on it (2 once it has ended).
display_answers() {
    number=$(cat "$runtime_dir/display" 2>/dev/null)
    if [ -n "$number" ]; then
        export DISPLAY=":$number"
        xdotool getmouselocation >/dev/null 2>&1 && return 0
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || return 2
    return 1
}

start_xvfb() {
    need Xvfb
    need xdotool
    trap stop_session EXIT
    runtime_dir=$(mktemp -d)
    settings=$runtime_dir/settings
    mkdir -p "$settings"
    export XDG_RUNTIME_DIR="$runtime_dir" FLTK_BACKEND=x11 HOME="$runtime_dir"
    # A sanitizer build: the X font libraries' caches are not the program's leaks.
    export LSAN_OPTIONS="suppressions=${support:?}/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    # The server picks a free display number itself and writes it to fd 3: tests running side by
    # side never share a display.
    Xvfb -displayfd 3 -screen 0 "${xvfb_screen:-1024x768}x24" -nolisten tcp -noreset 3>"$runtime_dir/display" \
        >"$runtime_dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    within 10 display_answers && return 0
    kill "$xvfb_pid" 2>/dev/null
    xvfb_pid=
    echo "FAIL: no Xvfb display could be started"
    return 1
}

# Starts program $4 (with the arguments after it) on the display as a user would, in folder $2 with
# the session's settings folder and no script, for at most $3 seconds; its output goes to log $1, its
# process id to pid.
start_program() {
    log=$1
    folder=$2
    limit=$3
    shift 3
    (cd "$folder" && env -u FERNWICK_UI -u FERNWICK_SCRIPT FERNWICK_WINDIR="$settings" timeout "$limit" "$@") \
        >"$log" 2>&1 &
    pid=$!
}

# The dialog base units of the display in hundredths of a pixel, as fltk_smoke ($1) measures them:
# bx and by.
measure_units() {
    set -- $(env -u FERNWICK_UI -u FERNWICK_SCRIPT timeout 20 "$1" --units | sed -n 's/^units //p')
    [ $# -eq 2 ] || fail "the dialog base units could not be measured"
    bx=$1 by=$2
}

# Whether x_probe ($1) sees a window manager (2 once openbox has ended).
window_manager_announced() {
    "$1" wm && return 0
    kill -0 "$wm_pid" 2>/dev/null || return 2
    return 1
}

# Starts openbox on the display and waits (at most 10 seconds) until it has announced itself, which
# x_probe ($1) tells.
start_window_manager() {
    need openbox
    openbox --sm-disable >"$runtime_dir/openbox.log" 2>&1 &
    wm_pid=$!
    within 10 window_manager_announced "$1" && return 0
    echo "FAIL: openbox did not start (log: $(cat "$runtime_dir/openbox.log"))"
    return 1
}

# The id of the visible window named exactly $1, waiting at most $2 seconds (10 unless given).
wait_for_window() { within "${2:-10}" visible_window "$1"; }
visible_window() {
    found=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$found" ] && echo "$found"
}

# Waits at most 20 seconds until window $1 is no longer shown.
wait_until_gone() { within 20 not_shown "$1"; }
not_shown() { ! xdotool search --onlyvisible --name . 2>/dev/null | grep -qx "$1"; }

# Waits at most $1 seconds until process $2 has ended.
gone_within() { within "$1" has_ended "$2"; }
has_ended() { ! kill -0 "$1" 2>/dev/null; }

# Waits at most 10 seconds until window $1 has the keyboard focus, so that keys typed next reach it.
wait_for_focus() { within 10 has_focus "$1"; }
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# Saves the screen as $1 and prints its path (skipped without imagemagick's import).
take_screenshot() {
    # A moment for the windows to draw themselves; a picture taken early only shows less.
    sleep 0.3
    if command -v import >/dev/null 2>&1 && timeout 10 import -window root "$1"; then
        echo "screenshot: $1"
    else
        echo "no screenshot taken (imagemagick's import is missing or failed)"
    fi
}
