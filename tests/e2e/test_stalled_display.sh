#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# A display that stops reading: the X server stopped (SIGSTOP) some seconds before the
# start minute T (60 s with the window shown: a tick repaints only the changed digits, so
# the window's flushes take that long to fill the connection; 20 s hidden to the tray)
# blocks Solvane's GUI thread in a window flush some seconds later. The launch
# still comes within a second of T, from the launch watch, and Solvane ends without
# waiting for the display; the same with the window hidden to the tray. Solvane's clock
# is put those seconds + 7 before a start minute with libfaketime, so no real minute is waited for.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# The preload library itself: the faketime command would stand between the test and solvane.
FAKETIME_LIB=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
# In the sanitizer build the preloaded library comes before the sanitizer's runtime.
FAKETIME_ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
if [ ! -r "$FAKETIME_LIB" ]; then
    [ "${CI:-}" = "true" ] && fail "libfaketime is not installed"
    echo "SKIP: libfaketime is not installed" >&2
    exit 77
fi
start_display
# A stopped server would hold every X client of the cleanup, and the cleanup's own wait.
trap 'kill -CONT "$XVFB_PID" 2>/dev/null || true; cleanup' EXIT
export SOLVANE_RECORDER_OUT="$WORK/recorded"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# $1: "shown" or "tray"; $2: the seconds between stopping the display and T.
run_case() {
    local lead="$2"
    rm -f "$WORK/recorded"
    : >"$WORK/solvane.log"
    # T is a whole minute of Solvane's clock, lead + 7 s from now in real time.
    local t_real offset t_fake
    t_real=$(($(date +%s) + lead + 7))
    offset=$(((60 - t_real % 60) % 60))
    t_fake=$((t_real + offset))
    write_store <<STORE
[Options]
hour="$(date -d "@$t_fake" +%-H)"
min="$(date -d "@$t_fake" +%-M)"
file="$BIN/launchrecorder"
STORE
    LD_PRELOAD="$FAKETIME_LIB" FAKETIME="+${offset}s" ASAN_OPTIONS="$FAKETIME_ASAN_OPTIONS" "$BIN/solvane" >>"$WORK/solvane.log" 2>&1 &
    SOLVANE_PID=$!
    PIDS+=("$SOLVANE_PID")
    wait_for 30 own_solvane_windows >/dev/null || fail "no window; solvane $(solvane_state)"
    SOLVANE_WINDOW=$(own_solvane_windows | head -n 1)
    if [ "$1" = tray ]; then
        click_clock_window 147 9
        wait_for 10 clock_window_hidden || fail "the hide picture left the window shown"
        wait_for 10 xembed_icon_shown || fail "no tray icon"
    fi
    [ "$(now_ms)" -lt $(((t_real - lead) * 1000)) ] || fail "the setup took too long to stop the display at T-$lead s"
    # The reproducer's timing: a point on the clock, not a state to wait for.
    while [ "$(now_ms)" -lt $(((t_real - lead) * 1000)) ]; do sleep 0.05; done
    kill -STOP "$XVFB_PID"

    # No X request may be made while the server is stopped: plain polls, no wait_for.
    local deadline=$(((t_real + 5) * 1000)) launched=""
    while [ "$(now_ms)" -lt "$deadline" ]; do
        if [ -s "$WORK/recorded" ]; then
            launched=$(now_ms)
            break
        fi
        sleep 0.02
    done
    [ -n "$launched" ] || fail "nothing was launched by T+5 s ($1)"
    local late=$((launched - t_real * 1000))
    echo "$1: launched $late ms after the start minute"
    [ "$late" -ge 0 ] || fail "launched before the start minute ($late ms)"
    [ "$late" -lt 1000 ] || fail "launched $late ms after the start minute"
    deadline=$(((t_real + 10) * 1000))
    while kill -0 "$SOLVANE_PID" 2>/dev/null && [ "$(now_ms)" -lt "$deadline" ]; do sleep 0.05; done
    kill -0 "$SOLVANE_PID" 2>/dev/null && fail "solvane did not end after the launch ($1)"
    wait "$SOLVANE_PID" || fail "solvane exited with status $? ($1)"
    kill -CONT "$XVFB_PID"
    cat "$WORK/recorded"
    [ "$(grep -c '^cwd:' "$WORK/recorded")" -eq 1 ] || fail "launched more than once"
}

run_case shown 60
# The window was painted every second until the server stopped: the GUI thread blocked,
# and the watch launched in its place.
grep -qF "missed the start minute's tick" "$WORK/solvane.log" || fail "the GUI thread did not block; the check shows nothing"
start_trayer
run_case tray 20
echo "PASS"
