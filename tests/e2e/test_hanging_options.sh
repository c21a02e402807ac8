#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# The Options dialog opened with the program folder ("dir") on a share that has stopped
# answering (hangfs), beside a share whose very mount point does not answer (hangfs
# --hold-root: no stat, no statfs). The dialog reports the folder as one it cannot open
# and shows the nearest folder that answers; the clock goes on ticking under the report
# and with the dialog open; at the start minute (Solvane's clock is put before it with
# libfaketime) Solvane ends at once and lets go of its instance lock: a new start on the
# same store runs its own clock. (That the program then starts once the share answers is
# the launcher's to check.)
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require xdotool
require_faketime

SHARE="$WORK/share"
DEAD="$WORK/dead"
trap 'stop_hangfs; cleanup' EXIT
start_hangfs "$SHARE"
start_hangfs "$DEAD" --hold-root
start_display
start_accessibility_bus
export SOLVANE_RECORDER_OUT="$WORK/recorded"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Whether an error box is shown: a window titled Solvane that is not the 174x144 clock;
# its id is left in BOX.
box_open() {
    local id
    for id in $(xdotool search --onlyvisible --name '^Solvane$' 2>/dev/null); do
        if ! xdotool getwindowgeometry "$id" 2>/dev/null | grep -q 'Geometry: 174x144$'; then
            BOX=$id
            return 0
        fi
    done
    return 1
}
box_closed() { ! box_open; }

# Whether the shown time changes twice ($1 says where).
clock_ticks() {
    wait_for 10 time_caption_other_than || fail "no time shown $1: '$(caption_of Time)'"
    local first=$TIME_CAPTION
    wait_for 10 time_caption_other_than "$first" || fail "the shown time stood still at $first $1"
    local second=$TIME_CAPTION
    wait_for 10 time_caption_other_than "$second" || fail "the shown time stood still at $second $1"
}

# The start minute of Solvane's clock comes 20 s from now (the checks before it take 6 s here).
T_REAL=$(($(date +%s) + 20))
offset=$(((60 - T_REAL % 60) % 60))
t_fake=$((T_REAL + offset))
write_store <<STORE
[Options]
hour="$(date -d "@$t_fake" +%-H)"
min="$(date -d "@$t_fake" +%-M)"
file="$BIN/launchrecorder"
dir="$SHARE/work"
STORE
start_solvane env LD_PRELOAD="$FAKETIME_LIB" FAKETIME="+${offset}s" ASAN_OPTIONS="$FAKETIME_ASAN_OPTIONS"

# A click on the start time opens the dialog, which enters the stored folders.
xdotool mousemove --window "$SOLVANE_WINDOW" 88 90 click 1
wait_for 10 box_open || fail "no report of the folder; windows: $(window_names); solvane $(solvane_state)"
wait_for 5 log_says "Cannot open the directory \"$SHARE/work\": it does not answer" \
    || fail "the folder that does not answer was not reported as one that cannot be opened"
clock_ticks "under the report"
# OK: the dialog shows the nearest folder that answers, the work directory, beside whose
# entries the dead share's mount point is one.
xdotool windowactivate --sync "$BOX" 2>/dev/null || true
xdotool key --clearmodifiers Return
wait_for 10 box_closed || fail "the report stayed open"
dialog=$(wait_for_dialog Options)
[ -n "$dialog" ] || fail "no dialog"
clock_ticks "with the dialog open"
[ "$(log_count "it does not answer")" -eq 1 ] || fail "more than one report: $(cat "$WORK/solvane.log")"
left=$((T_REAL - $(date +%s)))
echo "the checks before the start minute ended $left s before it"
[ "$left" -gt 0 ] || fail "the checks before the start minute took too long"

# The start minute: Solvane ends at once, with status 0.
wait_for 30 solvane_ended || fail "solvane did not end after the start minute; $(solvane_state)"
ended=$(($(now_ms) - T_REAL * 1000))
echo "ended $ended ms after the start minute"
[ "$ended" -lt 6000 ] || fail "solvane took $ended ms to end after the start minute"
wait "$SOLVANE_PID" || fail "solvane exited with status $?"
mv "$WORK/solvane.log" "$WORK/first.log"
cat "$WORK/first.log"

# Its instance lock is free: a new start on the same store (with a start time that does
# not come) runs its own clock.
write_store <<STORE
[Options]
hour="$(hour_away)"
file="$BIN/launchrecorder"
dir="$SHARE/work"
STORE
start_solvane
clock_ticks "in the new start"
if log_says "another Solvane runs on this store"; then
    fail "the new start found the old one's lock: $(cat "$WORK/solvane.log")"
fi
stop_solvane
echo "PASS"
