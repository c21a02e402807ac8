#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# The Options dialog of the real binary: a click on the start time opens it, a second
# click only brings it to the front, and a close by the window manager stores the typed
# start time, which the clock window shows at once. A screenshot of each page.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require xdotool convert import
start_display

shots="${SOLVANE_SCREENSHOT_DIR:-$WORK}"
# Start times two and three hours away, so nothing is launched.
hour=$(hour_away)
newhour=$(( ($(date +%-H) + 3) % 24 ))
mkdir -p "$WORK/programs/tools"
touch "$WORK/programs/run.sh" "$WORK/programs/notes.txt" "$WORK/programs/.hidden"
write_store <<STORE
[Options]
hour="$hour"
min="5"
dir="$WORK/programs"
file="run.sh"
[MainForm]
top="100"
left="100"
[OptionsForm]
top="150"
left="320"
STORE

options_windows() {
    xdotool search --onlyvisible --name '^Options$' 2>/dev/null || true
}

# The start-time field of the clock window, stored at 100,100.
start_field="65x20+$((100 + 56))+$((100 + 80))"

# A double click at a place of a window.
double_click() {
    xdotool mousemove --window "$1" "$2" "$3" click --repeat 2 --delay 60 1
}

# Whether a new screenshot $1 shows the start time, lime on black, in the clock window.
start_time_drawn() {
    screenshot "$1"
    [ "$(count_lime "$1" "$start_field")" -ge 20 ]
}
# Whether a new screenshot $1 shows another start time than before.png.
start_time_changed() {
    start_time_drawn "$1" && region_differs "$WORK/before.png" "$1" "$start_field"
}
dialog_size_at_least() {
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    [ "$WIDTH" -ge 519 ] && [ "$HEIGHT" -ge 330 ]
}

start_solvane
wait_for 10 start_time_drawn "$WORK/before.png" || fail "the clock window shows no start time"

xdotool mousemove --window "$SOLVANE_WINDOW" 88 90 click 1
wait_for 10 bash -c "xdotool search --onlyvisible --name '^Options\$' >/dev/null 2>&1" \
    || fail "no window titled Options after a click on the start time; windows: $(window_names)"
dialog=$(options_windows | head -n 1)
title=$(xprop -id "$dialog" _NET_WM_NAME | sed 's/^[^"]*"\(.*\)"$/\1/')
[ "$title" = "Options" ] || fail "the dialog's title is \"$title\""
wait_for 5 dialog_size_at_least || fail "dialog is ${WIDTH}x${HEIGHT}"
echo "dialog at $X,$Y size ${WIDTH}x${HEIGHT}"

# The clock window takes the focus; a click on the program line brings the dialog back to the front.
xdotool mousemove --window "$SOLVANE_WINDOW" 20 70 click 1
wait_for 5 bash -c "[ \"\$(xdotool getactivewindow)\" = '$SOLVANE_WINDOW' ]" || echo "the clock window did not take the focus"
xdotool mousemove --window "$SOLVANE_WINDOW" 87 127 click 1
wait_for 5 bash -c "[ \"\$(xdotool getactivewindow)\" = '$dialog' ]" \
    || fail "the second click did not bring the dialog to the front (active: $(xdotool getactivewindow))"
[ "$(options_windows | wc -l)" -eq 1 ] || fail "more than one Options window: $(window_names)"

sleep 0.3
screenshot "$shots/options-general.png"

# The hour and minute edits of the first page.
xdotool mousemove --window "$dialog" 240 52 click 1 key ctrl+a type "$newhour"
xdotool mousemove --window "$dialog" 288 52 click 1 key ctrl+a type "7"

# The tree chooses the pages by double click.
double_click "$dialog" 50 36
sleep 0.3
screenshot "$shots/options-program.png"
double_click "$dialog" 50 49
sleep 0.3
screenshot "$shots/options-about.png"
double_click "$dialog" 50 23
sleep 0.3

# The window manager's close (openbox closes the active window on Alt+F4).
xdotool windowactivate --sync "$dialog"
xdotool key alt+F4
wait_for 10 bash -c "! xdotool search --onlyvisible --name '^Options\$' >/dev/null 2>&1" \
    || fail "the dialog did not close; windows: $(window_names)"
kill -0 "$SOLVANE_PID" || fail "solvane ended with the dialog"

store="$XDG_CONFIG_HOME/quorvel.ini"
grep -qx "hour=\"$newhour\"" "$store" || fail "hour $newhour not stored: $(cat "$store")"
grep -qx 'min="7"' "$store" || fail "minute 7 not stored: $(cat "$store")"
grep -qx 'file="run.sh"' "$store" || fail "file changed: $(cat "$store")"
grep -qx "dir=\"$WORK/programs\"" "$store" || fail "dir changed: $(cat "$store")"
# The dialog's position goes back where it came from (the section keeps its first spelling).
grep -qix 'left="320"' "$store" && grep -qix 'top="150"' "$store" \
    || fail "the dialog's position was not kept: $(cat "$store")"

wait_for 10 start_time_changed "$shots/options-closed.png" || fail "the clock window's start time did not change"
echo "screenshots: $shots/options-general.png $shots/options-program.png $shots/options-about.png"
echo "PASS"
