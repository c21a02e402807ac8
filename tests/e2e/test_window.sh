#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# The real binary opens its borderless clock window where the store says, shows the
# start time and the current time, and leaves the store untouched.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require xdotool
start_display
start_accessibility_bus

# A start time two hours away, so nothing is launched.
hour=$(hour_away)
write_store <<STORE
[Options]
hour="$hour"
min="5"
[MainForm]
top="120"
left="200"
STORE
before=$(store_digest)

start_solvane
pid=$SOLVANE_PID
wait_for 10 clock_window_size 174x144 || fail "window is $(xdotool getwindowgeometry "$SOLVANE_WINDOW" | sed -n 's/.*Geometry: //p'), not 174x144"
wait_for 10 clock_window_at 200,120 || fail "window at $(clock_window_position), not at the stored 200,120"
echo "window at $(clock_window_position), size 174x144"

require convert import
shot="${SOLVANE_SCREENSHOT_DIR:-$WORK}/window.png"
# Both fields show lime text on black once the first tick and the first paint have come,
# a moment after the window is mapped.
fields_drawn() {
    clock_field_drawn "$TIME_FIELD" "$shot" && region_has_colours "$shot" "$START_FIELD" lime black
}
wait_for 10 fields_drawn || fail "no lime text on black in the fields (screenshot $shot)"
echo "screenshot: $shot"
# The shown time, read as a screen reader reads it, changes from one second to the next;
# the start time stays the stored one.
start=$(printf %02d "$hour"):05
wait_for 10 time_caption_other_than || fail "the Time field's caption is not a time: '$(caption_of Time)'"
first=$TIME_CAPTION
caption_is "Start time" "$start" || fail "the Start field's caption is '$(caption_of "Start time")', not $start"
wait_for 5 time_caption_other_than "$first" || fail "the Time field's caption stayed $first"
caption_is "Start time" "$start" || fail "the Start field changed with the time to '$(caption_of "Start time")'"
kill -0 "$pid" || fail "solvane ended"
[ "$(store_digest)" = "$before" ] || fail "start-up changed the store"
echo "PASS"
