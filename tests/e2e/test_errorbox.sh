#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# The real binary under the error box of its own tick: the clock goes on, and a start
# minute reached while the box is open launches the program line mended meanwhile and
# ends the application, box and all, without anyone pressing OK.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require xdotool convert import
start_display

export SOLVANE_RECORDER_OUT="$WORK/recorded"
export SOLVANE_RECORDER_LINGER_MS=500

# Whether an error box is shown: a window titled Solvane that is not the 174x144 clock.
box_open() {
    local id
    for id in $(xdotool search --onlyvisible --name '^Solvane$' 2>/dev/null); do
        xdotool getwindowgeometry "$id" 2>/dev/null | grep -q 'Geometry: 174x144$' || return 0
    done
    return 1
}

wait_for_box() {
    wait_for 30 box_open || fail "no error box; windows: $(window_names); solvane $(solvane_state)"
}

# A bad start hour: its box stays open while the shown time goes on.
write_store <<STORE
[Options]
hour="abc"
[MainForm]
top="120"
left="200"
STORE
"$BIN/solvane" >"$WORK/solvane.log" 2>&1 &
SOLVANE_PID=$!
PIDS+=("$SOLVANE_PID")
wait_for_box
opened=$(date +%s%N)
time_field="65x20+256+160"
shot="${SOLVANE_SCREENSHOT_DIR:-$WORK}/errorbox.png"
# Whether a new screenshot $1 shows a time, lime text, in the clock window's time field.
time_shown() {
    screenshot "$1"
    [ "$(count_lime "$1" "$time_field")" -ge 20 ]
}
# Whether a new screenshot shows another time than first.png.
time_ticked() {
    time_shown "$shot" && region_differs "$WORK/first.png" "$shot" "$time_field"
}
wait_for 10 time_shown "$WORK/first.png" || fail "no time shown under the box"
wait_for 10 time_ticked || fail "the shown time stood still under the error box"
echo "screenshot: $shot"
# Two ticks or more under the box, and still one report.
while [ $(($(date +%s%N) - opened)) -lt 2100000000 ]; do sleep 0.05; done
[ "$(grep -c "'abc' is not a valid integer value" "$WORK/solvane.log")" -eq 1 ] \
    || fail "the bad hour was not reported exactly once"
stop_solvane

# The start minute, with a program line that cannot be read: its box opens at start-up
# (the Options dialog reads the line) or at the first tick, and the ticks go on under
# it. The file is mended while the box is open.
while [ "$(date +%-S)" -ge 50 ]; do sleep 0.2; done
store() {
    write_store <<STORE
[Options]
hour="$(date +%-H)"
min="$(date +%-M)"
file="$BIN/launchrecorder"
dir="$1"
STORE
}
store 'bad\qescape'
"$BIN/solvane" >"$WORK/solvane.log" 2>&1 &
SOLVANE_PID=$!
PIDS+=("$SOLVANE_PID")
wait_for_box
wait_for 10 grep -qF "Invalid data type for 'dir'" "$WORK/solvane.log" || fail "the unreadable line was not reported"
[ ! -e "$WORK/recorded" ] || fail "launched before the line was mended"
mkdir -p "$WORK/mended"
store "$WORK/mended"
wait_for 10 test -s "$WORK/recorded" || fail "nothing was launched under the box"
wait_for 10 bash -c "! kill -0 $SOLVANE_PID 2>/dev/null" || fail "solvane did not end under its box"
wait "$SOLVANE_PID" || fail "solvane exited with status $?"
cat "$WORK/recorded"
[ "$(grep -c '^cwd:' "$WORK/recorded")" -eq 1 ] || fail "launched more than once"
grep -qxF "cwd:$WORK/mended" "$WORK/recorded" || fail "not launched with the mended line"
# The launched program outlives Solvane and writes once more when it ends: let it end
# before the work directory is removed under it.
wait_for 10 grep -q '^alive' "$WORK/recorded" || fail "the launched program did not end"
echo "PASS"
