#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# The real binary under the error box of its own tick: the clock goes on, and a start
# minute reached while the box is open launches the program line mended meanwhile and
# ends the application, box and all, without anyone pressing OK. A store that is not read
# (over the size limit, UTF-16 without a byte order mark) is reported at start-up, its
# values do not launch, and the file stays as it was.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require xdotool
start_display
start_accessibility_bus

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

# Whether the clock window of SOLVANE_PID is at its stored place, 200,120.
window_at_stored_place() {
    local id
    for id in $(own_solvane_windows); do
        window_at "$id" 200,120 && window_sized "$id" 174x144 && return 0
    done
    return 1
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
# The clock window behind the box, at its stored place 200,120: the shown time, read as
# a screen reader reads it, changes, once and again, with the box open.
wait_for 10 window_at_stored_place || fail "the clock window is not at 200,120; windows: $(window_names)"
wait_for 10 time_caption_other_than || fail "no time shown under the box: '$(caption_of Time)'"
first=$TIME_CAPTION
wait_for 10 time_caption_other_than "$first" || fail "the shown time stood still at $first under the error box"
second=$TIME_CAPTION
wait_for 10 time_caption_other_than "$second" || fail "the shown time stood still at $second after one tick under the box"
shot="${SOLVANE_SCREENSHOT_DIR:-$WORK}/errorbox.png"
screenshot "$shot"
echo "screenshot: $shot"
# Two ticks or more under the box, and still one report.
[ "$(log_count "'abc' is not a valid integer value")" -eq 1 ] || fail "the bad hour was not reported exactly once"
stop_solvane

# The start minute, with a program line that cannot be read: its box opens at start-up
# (the Options dialog reads the line) or at the first tick, and the ticks go on under
# it. The file is mended while the box is open.
minute_left 10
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
wait_for 10 log_says "Invalid data type for 'dir'" || fail "the unreadable line was not reported"
[ ! -e "$WORK/recorded" ] || fail "launched before the line was mended"
mkdir -p "$WORK/mended"
store "$WORK/mended"
wait_for 10 launch_recorded || fail "nothing was launched under the box"
wait_for 10 solvane_ended || fail "solvane did not end under its box"
wait "$SOLVANE_PID" || fail "solvane exited with status $?"
cat "$WORK/recorded"
[ "$(grep -c '^cwd:' "$WORK/recorded")" -eq 1 ] || fail "launched more than once"
grep -qxF "cwd:$WORK/mended" "$WORK/recorded" || fail "not launched with the mended line"
# The launched program outlives Solvane and writes once more when it ends: let it end
# before the work directory is removed under it.
wait_for 10 launched_program_ended || fail "the launched program did not end"

# Starts solvane on the store as it stands, and waits for the report that names the file
# and why ($1) in the box and on standard error.
start_on_unread_store() {
    cp "$STORE_FILE" "$WORK/store-before"
    : >"$WORK/solvane.log"
    "$BIN/solvane" >"$WORK/solvane.log" 2>&1 &
    SOLVANE_PID=$!
    PIDS+=("$SOLVANE_PID")
    wait_for_box
    wait_for 10 log_says "The settings file $STORE_FILE is not read: $1" || fail "the store was not reported"
}

# A store over the size limit whose start time is now, with the recorder as its program.
rm -f "$WORK/recorded"
awk 'BEGIN { for (i = 0; i < 400000; i++) print "unknown" i "=\"a line that makes the store too large\"" }' \
    | write_store_for_now
start_on_unread_store "it is larger than 16 MiB"
# Its start minute goes by in silence: the check is that nothing is launched in two ticks.
sleep 2
launch_recorded && fail "the store over the limit launched its program"
solvane_ended && fail "solvane ended"
cmp -s "$STORE_FILE" "$WORK/store-before" || fail "the store over the limit was changed"
stop_solvane

# UTF-16 without a byte order mark, as iconv writes it, in either byte order.
printf '[Options]\nhour="%s"\nmin="30"\nfile="%s"\n' "$(hour_away)" "$BIN/launchrecorder" >"$WORK/utf8"
for encoding in UTF-16LE UTF-16BE; do
    iconv -f UTF-8 -t "$encoding" "$WORK/utf8" | write_store
    start_on_unread_store "it is UTF-16 text"
    cmp -s "$STORE_FILE" "$WORK/store-before" || fail "the $encoding store was changed"
    stop_solvane
done
echo "PASS"
