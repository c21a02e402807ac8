#!/usr/bin/env bash
# The real binary opens its borderless clock window where the store says, shows the
# start time and the current time, and leaves the store untouched.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require xdotool
start_display

# A start time two hours away, so nothing is launched.
hour=$(( ($(date +%-H) + 2) % 24 ))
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
eval "$(xdotool getwindowgeometry --shell "$SOLVANE_WINDOW")"
echo "window at $X,$Y size ${WIDTH}x${HEIGHT}"
[ "$WIDTH" -eq 174 ] && [ "$HEIGHT" -eq 144 ] || fail "window is ${WIDTH}x${HEIGHT}, not 174x144"
[ "$X" -eq 200 ] && [ "$Y" -eq 120 ] || fail "window at $X,$Y, not at the stored 200,120"

require convert import
sleep 1.5
shot="${SOLVANE_SCREENSHOT_DIR:-$WORK}/window.png"
screenshot "$shot"
echo "screenshot: $shot"
# The fields in the window's coordinates: Time at 56,40 and Start at 56,80, both 65x20.
time_field="65x20+$((X + 56))+$((Y + 40))"
start_field="65x20+$((X + 56))+$((Y + 80))"
for field in "$time_field" "$start_field"; do
    lime=$(count_colour "$shot" "$field" "#00FF00")
    black=$(count_colour "$shot" "$field" "#000000")
    echo "field $field: $lime lime and $black black pixels"
    [ "$lime" -ge 20 ] || fail "no lime text in the field at $field"
    [ "$black" -ge 300 ] || fail "no black background in the field at $field"
done
# The shown time changes from one second to the next.
sleep 1.1
second="$WORK/window-later.png"
screenshot "$second"
convert "$shot" -crop "$time_field" +repage "$WORK/time1.png"
convert "$second" -crop "$time_field" +repage "$WORK/time2.png"
[ "$(compare -metric AE "$WORK/time1.png" "$WORK/time2.png" null: 2>&1)" != "0" ] \
    || fail "the Time field did not change within a second"
kill -0 "$pid" || fail "solvane ended"
[ "$(sha256sum "$XDG_CONFIG_HOME/quorvel.ini")" = "$before" ] || fail "start-up changed the store"
echo "PASS"
