#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# The clock window's own chrome on a desktop with no tray: the header strip drags the
# window, the hide picture keeps it shown and says why, the close picture stores the
# position the next start opens at, and a failed store write keeps the window open.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require xdotool
start_display
no_session_bus

# A start time two hours away, so nothing is launched.
hour=$(hour_away)
write_store <<STORE
[Options]
hour="$hour"
[MainForm]
top="120"
left="200"
STORE

start_solvane
wait_for 10 clock_window_at 200,120 || fail "window at $(clock_window_position), not at 200,120"

# A press at (5, 5) drags the window by the pointer's distance.
drag_clock_window 5 5 160 100 moves
wait_for 10 clock_window_at 360,220 || fail "after the drag the window is at $(clock_window_position), not 360,220"
# A press at (1, 5) is left of the strip, one at (5, 12) below it: the window stays, and
# the window manager never takes a move over.
for press in "1 5" "5 12"; do
    drag_clock_window $press 100 80 stays
    # Whether nothing moves: a wrong move would show within this time.
    sleep 0.5
    window_manager_idle || fail "a press at (${press/ /, }) started a move"
    [ "$(clock_window_position)" = "360,220" ] \
        || fail "a press at (${press/ /, }) moved the window to $(clock_window_position)"
done

# No tray: the hide picture leaves the window shown and says so, once. The line comes
# when the click has been handled.
click_clock_window 147 9
wait_for 10 log_says 'no system tray' || fail "the hide picture with no tray said nothing"
# Whether nothing more happens: the window is not hidden a moment later.
sleep 0.5
clock_window_shown || fail "the hide picture hid the window with no tray to bring it back"
[ "$(log_count 'no system tray')" -eq 1 ] || fail "no single line about the missing tray"

# The close picture stores the position and ends the application.
click_clock_window 163 9
wait_for 10 solvane_ended || fail "the close picture did not end solvane"
store_has 'left="360"' 'top="220"' || fail "position not stored: $(cat "$STORE_FILE")"

# The next start opens there.
start_solvane
wait_for 10 clock_window_at 360,220 || fail "the next start opened at $(clock_window_position)"

# A store that cannot be written (files limited to no size): the close picture reports
# it once and the window stays open. (The position is written unquoted by hand, so that
# storing the same position changes the file's text: a write of the text the file already
# holds writes nothing.)
stop_solvane
sed -i 's/^left="360"$/left=360/' "$XDG_CONFIG_HOME/quorvel.ini"
: >"$WORK/solvane.log"
before=$(store_digest)
# Its output goes through a pipe, which the limit does not stop.
mkfifo "$WORK/output"
cat "$WORK/output" >>"$WORK/solvane.log" &
PIDS+=($!)
(
    trap '' XFSZ
    ulimit -f 0
    exec "$BIN/solvane"
) >"$WORK/output" 2>&1 &
SOLVANE_PID=$!
PIDS+=("$SOLVANE_PID")
wait_for_solvane_window
click_clock_window 163 9
wait_for 10 log_says 'Failed to set data' || fail "the failed write was not reported"
# Whether nothing more happens: solvane does not end nor close its window a moment later.
sleep 1
kill -0 "$SOLVANE_PID" || fail "solvane ended after a failed write"
clock_window_shown || fail "the clock window closed after a failed write"
[ "$(log_count 'Failed')" -eq 1 ] || fail "the failed write was not reported once"
shot="${SOLVANE_SCREENSHOT_DIR:-$WORK}/chrome-failed-write.png"
screenshot "$shot"
echo "screenshot: $shot"
[ "$(store_digest)" = "$before" ] || fail "the failed write changed the store"
stop_solvane
echo "PASS"
