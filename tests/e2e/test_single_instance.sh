#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# One Solvane per store: a second start on the same store shows the running clock (out of
# the tray too) and exits 0, and the start minute launches once; a killed first instance
# does not stop a new start, nor does a launched program that outlives Solvane; another
# store runs a clock of its own, and the same store through a hard link does not.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
. "$(dirname "${BASH_SOURCE[0]}")/notifications.sh"
require xdotool
start_display
no_session_bus
start_trayer
export SOLVANE_RECORDER_OUT="$WORK/recorded"

hour=$(hour_away)
write_store <<STORE
[Options]
hour="$hour"
min="30"
file="$BIN/launchrecorder"
STORE

solvane_windows() { xdotool search --all --onlyvisible --name '^Solvane$' 2>/dev/null | wc -l; }
solvane_windows_are() { [ "$(solvane_windows)" = "$1" ]; }

# Starts a second solvane on the store and waits for it to end; it must exit 0.
second_start() {
    local pid
    "${@}" "$BIN/solvane" >>"$WORK/second.log" 2>&1 &
    pid=$!
    PIDS+=("$pid")
    wait_for 15 bash -c "! kill -0 $pid 2>/dev/null" || fail "the second solvane did not end: $(cat "$WORK/second.log")"
    wait "$pid" || fail "the second solvane exited with status $?: $(cat "$WORK/second.log")"
}

start_solvane
second_start
sleep 1
solvane_windows_are 1 || fail "$(solvane_windows) clock windows after a second start"
solvane_ended && fail "the first solvane ended"

# Hidden to the tray, the running clock comes back at a second start, and its icon goes.
click_clock_window 147 9
wait_for 10 clock_window_hidden || fail "the hide picture left the window shown"
wait_for 10 xembed_icon_shown || fail "no icon in the tray"
second_start
wait_for 10 clock_window_shown || fail "a second start did not show the hidden clock window"
wait_for 10 bash -c '! xdotool search --onlyvisible --class "^solvane$" 2>/dev/null | grep -qvx "$0"' "$SOLVANE_WINDOW" \
    || fail "the tray icon stayed"
solvane_windows_are 1 || fail "$(solvane_windows) clock windows after a start from the tray"

# Another store: a clock of its own.
mkdir -p "$WORK/other"
second_pid=""
XDG_CONFIG_HOME="$WORK/other" "$BIN/solvane" >>"$WORK/other.log" 2>&1 &
second_pid=$!
PIDS+=("$second_pid")
wait_for 30 solvane_windows_are 2 || fail "another store did not get a clock of its own: $(cat "$WORK/other.log")"
kill "$second_pid"
wait "$second_pid" 2>/dev/null || true

# A first instance killed outright leaves its lock and socket; a new start runs anyway.
kill -KILL "$SOLVANE_PID"
wait "$SOLVANE_PID" 2>/dev/null || true
wait_for 10 solvane_windows_are 0 || fail "the killed solvane's window stayed"
ls "$XDG_RUNTIME_DIR"/solvane-*.socket >/dev/null || fail "no socket left behind to be stale"
start_solvane
stop_solvane

# Two starts shortly before the start minute: one clock, and one launch at the minute.
fake_clock_at "$(printf '%02d:29:00' "$hour")"
start_solvane_fake_clock
second_start "${FAKE_CLOCK[@]}"
# The same store through a hard link in another settings directory is the same clock.
mkdir -p "$WORK/linked"
ln "$STORE_FILE" "$WORK/linked/quorvel.ini"
second_start env XDG_CONFIG_HOME="$WORK/linked" "${FAKE_CLOCK[@]}"
fake_clock_at "$(printf '%02d:29:58' "$hour")"
wait_for 15 test -s "$WORK/recorded" || fail "the start minute launched nothing"
wait_for 10 solvane_ended || fail "solvane did not end after the launch"
sleep 2
[ "$(grep -c '^cwd:' "$WORK/recorded")" -eq 1 ] || fail "launched $(grep -c '^cwd:' "$WORK/recorded") times"

# A launched program that outlives Solvane holds nothing of the store: a new start runs.
rm -f "$WORK/recorded"
write_store_for_now </dev/null
SOLVANE_RECORDER_LINGER_MS=8000 "$BIN/solvane" >>"$WORK/solvane.log" 2>&1 &
SOLVANE_PID=$!
PIDS+=("$SOLVANE_PID")
wait_for 15 test -s "$WORK/recorded" || fail "nothing was launched"
wait_for 10 solvane_ended || fail "solvane did not end after the launch"
printf '[Options]\nhour="%s"\n' "$hour" | write_store
start_solvane
grep -q '^alive' "$WORK/recorded" && fail "the launched program ended too soon for the check"
stop_solvane
wait_for 15 grep -q '^alive' "$WORK/recorded" || fail "the launched program did not outlive solvane"
echo "PASS"
