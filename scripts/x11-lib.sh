# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# Shared by the end-to-end tests (tests/e2e/lib.sh), the benchmarks (bench/lib.sh) and
# the Windows step (scripts/windows.sh, tests/windows/e2e_launch.sh): a work directory
# and the processes started into it, removed again on exit; waiting for a state; a
# private Xvfb; the windows and their geometry as X reports them.
# Source it; a script that sources it may define fail() anew after it.
set -euo pipefail

WORK="$(mktemp -d)"
PIDS=()
# Commands that cleanup and fail run first; a script sets them to end what PIDS does not
# hold (Wine's server) and to show what a failure leaves to look at (on standard error).
ON_CLEANUP=:
ON_FAIL=:

# Ends the processes in PIDS and removes the work directory. A script that ends with a
# failure but not through fail (a command that failed under set -e) says which command
# that was, and whether the X display still answers.
cleanup() {
    local status=$? command="$BASH_COMMAND" pid display="no X display"
    if [ "$status" -ne 0 ] && [ "$status" -ne 77 ] && [ ! -e "$WORK/.failed" ]; then
        if [ -n "${DISPLAY:-}" ]; then
            display="X display $DISPLAY: $(xprop -root -len 0 >/dev/null 2>&1 && echo answers || echo "does not answer")"
        fi
        echo "FAIL: status $status from '$command'; $display" >&2
    fi
    $ON_CLEANUP || true
    for pid in "${PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    $ON_FAIL >&2 || true
    x11_failed
    exit 1
}

# Marks the run as failed with its reason given.
x11_failed() { : >"$WORK/.failed"; }

# Called once a second while wait_for goes on; a script sets it to a command that stirs
# what it waits for (tests/e2e/lib.sh pokes the window manager).
WAIT_POKE=:

# Waits up to $1 seconds for the command after it to succeed; false when it never does.
wait_for() {
    local limit="$1"
    shift
    local deadline=$((SECONDS + limit)) tries=0
    until "$@"; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.05
        tries=$((tries + 1))
        [ $((tries % 20)) -ne 0 ] || $WAIT_POKE
    done
}

# Starts Xvfb on a free display and exports DISPLAY.
start_xvfb() {
    local fifo="$WORK/displayfd"
    rm -f "$fifo"
    mkfifo "$fifo"
    # -noreset: by default the server resets whenever its last client leaves, and a client
    # that connects during such a reset is dropped. Short-lived clients (xprop, xdotool)
    # come and go while the others connect, so now and then one found no display.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$fifo" >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    PIDS+=($!)
    local number
    read -r -t 20 number <"$fifo" || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
    export DISPLAY=":$number"
}

# The visible windows whose title matches the regular expression $1, one id a line.
visible_windows_named() {
    xdotool search --onlyvisible --name "$1" 2>/dev/null || true
}

# Whether a visible window's title matches $1.
window_named_shown() { [ -n "$(visible_windows_named "$1")" ]; }

# Waits up to $1 seconds for a visible window whose title matches $2; prints its id.
window_named() {
    wait_for "$1" window_named_shown "$2" || fail "no window named $2"
    visible_windows_named "$2" | head -n 1
}

# Whether window $1 is mapped and viewable.
window_viewable() {
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# The place and size of window $1 as "x y width height" (the outer corner on the screen).
window_geometry() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)" || return 1
    echo "$X $Y $WIDTH $HEIGHT"
}

# Whether window $1 is at "x,y".
window_at() {
    local x y w h
    read -r x y w h <<<"$(window_geometry "$1")" || return 1
    [ "$x,$y" = "$2" ]
}

# Whether window $1 is WIDTHxHEIGHT.
window_sized() {
    local x y w h
    read -r x y w h <<<"$(window_geometry "$1")" || return 1
    [ "${w}x$h" = "$2" ]
}
