#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# The real binary, its store set to the current minute and the launch recorder as the
# program: it opens the recorder once, with the parameters as one argument in the
# working directory, and ends; the recorder outlives it.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
start_display

export SOLVANE_RECORDER_OUT="$WORK/recorded"
export SOLVANE_RECORDER_LINGER_MS=1500
mkdir -p "$WORK/work dir"

# $1: further lines for the section [Options]; $2...: a command that starts solvane (env ...).
run_case() {
    rm -f "$WORK/recorded"
    # Stay clear of a minute's end, so the start minute is still the current one at the first tick.
    minute_left 5
    write_store <<STORE
[Options]
hour="$(date +%-H)"
min="$(date +%-M)"
file="$BIN/launchrecorder"
params="a b"
dir="$WORK/work dir"
$1
STORE

    local started pid
    started=$(date +%s%N)
    "${@:2}" "$BIN/solvane" >"$WORK/solvane.log" 2>&1 &
    pid=$!
    PIDS+=("$pid")

    wait_for 15 launch_recorded || fail "nothing was launched"
    echo "launched after $((($(date +%s%N) - started) / 1000000)) ms"
    wait_for 10 bash -c "! kill -0 $pid 2>/dev/null" || fail "solvane did not end after the launch"
    wait "$pid" || fail "solvane exited with status $?"

    wait_for 10 launched_program_ended || fail "the launched program did not outlive solvane"
    cat "$WORK/recorded"
    [ "$(grep -c '^cwd:' "$WORK/recorded")" -eq 1 ] || fail "launched more than once"
    grep -qxF 'arg:"a b"' "$WORK/recorded" || fail "the parameters did not arrive as one argument"
    [ "$(grep -c '^arg:' "$WORK/recorded")" -eq 1 ] || fail "unexpected extra arguments"
    grep -qxF "cwd:$WORK/work dir" "$WORK/recorded" || fail "wrong working directory"
    ! grep -q '^mitshm:' "$WORK/recorded" || fail "the launched program was handed Solvane's image upload choice"
}

run_case ""
# A colour name that fails at start-up: the first ticks come while its error box is
# open, and the launch still happens once and the application still ends.
run_case 'TextColor="Lemon"'
log_says "'clLemon' is not a valid integer value" || fail "the start-up error was not reported"
# A locale whose time separator is a full stop: the clock shows 07.30.00, the launch works as with a colon.
LC_ALL= LANG= LC_TIME=fi_FI.UTF-8 run_case ""
# No display at all: solvane says so and does its job on the offscreen platform.
run_case "" env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM
log_says "no display" || fail "solvane did not say that it has no display"
# The offscreen platform was Solvane's own choice: the launched program does not inherit it.
! grep -q '^qpa:' "$WORK/recorded" || fail "the launched program was forced onto Solvane's platform"
echo "PASS"
