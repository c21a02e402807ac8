#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# Solvane's launcher, the small process it forks at start-up for its launches: it holds
# none of Solvane's files and not the display, and ends with Solvane when nothing was
# launched, whether Solvane closed or was killed with -9. The program it starts gets
# Solvane's environment as it is at the launch: a variable Solvane was started with
# arrives, DESKTOP_STARTUP_ID, which Qt takes for the window and removes, does not, as
# when Solvane started programs itself. A launcher killed before the start minute leaves
# the launch to Solvane's own process, which says so. In the second before the start
# minute the launcher is told the launch ahead and opens the program at the minute by
# itself, so the launch happens while Solvane's process stands still (stopped here); but
# not once Solvane has ended before the minute.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require_faketime
start_display
export SOLVANE_RECORDER_OUT="$WORK/recorded"

# Whether the process $1 has ended (a zombie has).
process_ended() { [ ! -e "/proc/$1" ] || grep -q '^State:[[:space:]]*Z' "/proc/$1/status" 2>/dev/null; }
launcher_of_solvane() { pgrep -P "$SOLVANE_PID" -x solvane-launch; }

# Starts solvane $1 seconds before a start minute that launches the recorder, once its
# window shows; sets LAUNCHER, its launcher.
start_recorder_before_minute() {
    rm -f "$SOLVANE_RECORDER_OUT"
    : >"$WORK/solvane.log"
    start_solvane_before_minute "$1" <<STORE
file="$BIN/launchrecorder"
STORE
    wait_for 10 own_solvane_windows >/dev/null || fail "no window; solvane $(solvane_state)"
    LAUNCHER=$(launcher_of_solvane) || fail "solvane has no launcher"
}

# Whether the launcher $1 has set its timer: the open is prepared for the minute.
launcher_armed() {
    local fd
    for fd in /proc/"$1"/fd/*; do
        [ "$(readlink "$fd")" = "anon_inode:[timerfd]" ] || continue
        grep -q '^it_value: (0, 0)' "/proc/$1/fdinfo/${fd##*/}" || return 0
    done
    return 1
}

echo "--- no launch: the launcher ends with Solvane"
write_store <<STORE
[Options]
hour="$(hour_away)"
STORE
start_solvane
launcher=$(launcher_of_solvane) || fail "solvane has no launcher"
# Its files: standard input, output and error, and its one socket to Solvane.
files=$(for fd in /proc/"$launcher"/fd/*; do readlink "$fd"; done)
echo "$files"
! grep -qF -e "$XDG_CONFIG_HOME" -e "$XDG_RUNTIME_DIR" <<<"$files" || fail "the launcher holds a file of Solvane's"
[ "$(grep -c '^socket:' <<<"$files")" -eq 1 ] || fail "the launcher holds another socket than its own (the display's?)"
stop_solvane
wait_for 10 process_ended "$launcher" || fail "the launcher outlived solvane"

start_solvane
launcher=$(launcher_of_solvane) || fail "solvane has no launcher"
kill -KILL "$SOLVANE_PID"
wait "$SOLVANE_PID" 2>/dev/null || true
wait_for 10 process_ended "$launcher" || fail "the launcher outlived solvane killed with -9"

echo "--- the program gets Solvane's environment at the launch"
: >"$WORK/solvane.log"
rm -f "$SOLVANE_RECORDER_OUT"
write_store_for_now </dev/null
mark=$'a "b"\n c'
SOLVANE_TEST_MARK="$mark" DESKTOP_STARTUP_ID="solvane-test_TIME0" SOLVANE_RECORDER_ENV=SOLVANE_TEST_MARK,DESKTOP_STARTUP_ID \
    "$BIN/solvane" >>"$WORK/solvane.log" 2>&1 &
SOLVANE_PID=$!
PIDS+=("$SOLVANE_PID")
wait_for 15 launched_program_ended || fail "nothing was launched"
wait_for 10 solvane_ended || fail "solvane did not end after the launch"
wait "$SOLVANE_PID" || fail "solvane exited with status $?"
cat "$WORK/recorded"
grep -qxF 'env:SOLVANE_TEST_MARK="a \"b\"\n c"' "$WORK/recorded" || fail "a variable of Solvane's did not arrive"
! grep -q '^env:DESKTOP_STARTUP_ID=' "$WORK/recorded" || fail "the program got the start-up id that Qt took"

echo "--- the launcher killed before the start minute"
start_recorder_before_minute 6
kill -KILL "$LAUNCHER"
wait_for 10 process_ended "$LAUNCHER" || fail "the launcher did not end"
wait_for 15 launched_program_ended || fail "nothing was launched without the launcher"
wait_for 10 solvane_ended || fail "solvane did not end after the launch"
wait "$SOLVANE_PID" || fail "solvane exited with status $?"
cat "$WORK/recorded" "$WORK/solvane.log"
[ "$(grep -c '^argv0:' "$WORK/recorded")" -eq 1 ] || fail "launched more than once"
log_says "Solvane: its launcher is not running; \"$BIN/launchrecorder\" is opened by Solvane itself" \
    || fail "solvane did not say that it launched without its launcher"
echo "--- prepared in the second before the minute, opened with Solvane stopped"
start_recorder_before_minute 6
wait_for 10 launcher_armed "$LAUNCHER" || fail "the launch was not prepared in the second before the minute"
kill -STOP "$SOLVANE_PID"
wait_for 10 launched_program_ended || { kill -CONT "$SOLVANE_PID"; fail "nothing was launched while solvane stood still"; }
kill -CONT "$SOLVANE_PID"
wait_for 10 solvane_ended || fail "solvane did not end after the launch"
wait "$SOLVANE_PID" || fail "solvane exited with status $?"
cat "$WORK/recorded" "$WORK/solvane.log"
[ "$(grep -c '^argv0:' "$WORK/recorded")" -eq 1 ] || fail "launched more than once"

echo "--- prepared, then Solvane killed before the minute: nothing is opened"
start_recorder_before_minute 6
wait_for 10 launcher_armed "$LAUNCHER" || fail "the launch was not prepared in the second before the minute"
kill -KILL "$SOLVANE_PID"
wait "$SOLVANE_PID" 2>/dev/null || true
wait_for 10 process_ended "$LAUNCHER" || fail "the launcher outlived solvane killed with -9"
# Nothing is to happen: past the start minute, by a second.
sleep "$(awk -v t="$T_REAL" -v now="$(date +%s.%N)" 'BEGIN { d = t + 1 - now; printf "%.3f", (d > 0 ? d : 0) }')"
[ ! -e "$SOLVANE_RECORDER_OUT" ] || fail "the prepared program was opened though solvane had ended: $(cat "$SOLVANE_RECORDER_OUT")"
echo "PASS"
