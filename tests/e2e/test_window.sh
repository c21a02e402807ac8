#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# The real binary opens its borderless clock window where the store says, shows the
# start time and the current time, and leaves the store untouched.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require xdotool
start_display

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
before=$(sha256sum "$XDG_CONFIG_HOME/quorvel.ini")

start_solvane
pid=$SOLVANE_PID
wait_for 10 clock_window_size 174x144 || fail "window is $(xdotool getwindowgeometry "$SOLVANE_WINDOW" | sed -n 's/.*Geometry: //p'), not 174x144"
wait_for 10 clock_window_at 200,120 || fail "window at $(clock_window_position), not at the stored 200,120"
eval "$(xdotool getwindowgeometry --shell "$SOLVANE_WINDOW")"
echo "window at $X,$Y size ${WIDTH}x${HEIGHT}"

require convert import
shot="${SOLVANE_SCREENSHOT_DIR:-$WORK}/window.png"
# The fields in the window's coordinates: Time at 56,40 and Start at 56,80, both 65x20.
time_field="65x20+$((X + 56))+$((Y + 40))"
start_field="65x20+$((X + 56))+$((Y + 80))"
# Whether a new screenshot shows lime text on black in both fields; the first tick and
# the first paint come a moment after the window is mapped.
fields_drawn() {
    local field lime black
    screenshot "$shot"
    for field in "$time_field" "$start_field"; do
        lime=$(count_lime "$shot" "$field")
        black=$(count_colour "$shot" "$field" "#000000")
        FIELDS="field $field: $lime lime and $black black pixels"
        [ "$lime" -ge 20 ] && [ "$black" -ge 300 ] || return 1
    done
}
wait_for 10 fields_drawn || fail "no lime text on black in the fields: $FIELDS"
echo "screenshot: $shot"
# The shown time changes from one second to the next.
second="$WORK/window-later.png"
time_changed() {
    screenshot "$second"
    region_differs "$shot" "$second" "$time_field"
}
wait_for 5 time_changed || fail "the Time field did not change"
kill -0 "$pid" || fail "solvane ended"
[ "$(sha256sum "$XDG_CONFIG_HOME/quorvel.ini")" = "$before" ] || fail "start-up changed the store"
echo "PASS"
