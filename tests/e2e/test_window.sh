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

sleep 1.5
shot="${SOLVANE_SCREENSHOT_DIR:-$WORK}/window.png"
screenshot "$shot"
echo "screenshot: $shot"
kill -0 "$pid" || fail "solvane ended"
[ "$(sha256sum "$XDG_CONFIG_HOME/quorvel.ini")" = "$before" ] || fail "start-up changed the store"
echo "PASS"
