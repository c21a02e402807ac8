#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# The Options dialog of the real binary: a click on the start time opens it, a second
# click only brings it to the front, and a close by the window manager stores the typed
# start time, which the clock window shows at once. A screenshot of each page.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require xdotool convert import
start_display
start_accessibility_bus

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

options_windows() { visible_windows_named '^Options$'; }

# A double click at a place of a window.
double_click() {
    xdotool mousemove --window "$1" "$2" "$3" click --repeat 2 --delay 60 1
}

# The pages of the dialog right of its tree, in the dialog's coordinates, below the
# edits of the first two pages, whose text cursor blinks.
page_area="305x200+200+76"
# Double-clicks the tree's row at (50, $1) and waits until the page beside it has
# changed; saves the dialog then to $2.
choose_page() {
    window_shot "$dialog" "$WORK/page-before.png" || fail "no screenshot of the dialog"
    double_click "$dialog" 50 "$1"
    wait_for 5 window_region_changed "$dialog" "$page_area" "$2" "$WORK/page-before.png" \
        || fail "a double click on the tree's row at $1 showed no other page"
}
dialog_size_at_least() {
    local x y w h
    read -r x y w h <<<"$(window_geometry "$dialog")"
    [ "$w" -ge 519 ] && [ "$h" -ge 330 ]
}
active_window_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

start_solvane
wait_for 10 clock_window_at 100,100 || fail "the clock window is at $(clock_window_position), not at 100,100"
wait_for 10 caption_is "Start time" "$(printf %02d "$hour"):05" \
    || fail "the clock window's start time is '$(caption_of "Start time")', not the stored one"

xdotool mousemove --window "$SOLVANE_WINDOW" 88 90 click 1
dialog=$(wait_for_dialog Options)
title=$(xprop -id "$dialog" _NET_WM_NAME | sed 's/^[^"]*"\(.*\)"$/\1/')
[ "$title" = "Options" ] || fail "the dialog's title is \"$title\""
wait_for 5 dialog_size_at_least || fail "dialog is $(window_geometry "$dialog")"
echo "dialog at and size: $(window_geometry "$dialog")"

# The clock window takes the focus; a click on the program line brings the dialog back to the front.
xdotool mousemove --window "$SOLVANE_WINDOW" 20 70 click 1
wait_for 5 active_window_is "$SOLVANE_WINDOW" || echo "the clock window did not take the focus"
xdotool mousemove --window "$SOLVANE_WINDOW" 87 127 click 1
wait_for 5 active_window_is "$dialog" \
    || fail "the second click did not bring the dialog to the front (active: $(xdotool getactivewindow))"
[ "$(options_windows | wc -l)" -eq 1 ] || fail "more than one Options window: $(window_names)"
window_shot "$dialog" "$shots/options-general.png"

# The hour and minute edits of the first page.
xdotool mousemove --window "$dialog" 240 52 click 1 key ctrl+a type "$newhour"
xdotool mousemove --window "$dialog" 288 52 click 1 key ctrl+a type "7"

# The tree chooses the pages by double click.
choose_page 36 "$shots/options-program.png"
choose_page 49 "$shots/options-about.png"
choose_page 23 "$WORK/options-general-again.png"

# The window manager's close (openbox closes the active window on Alt+F4).
xdotool windowactivate --sync "$dialog"
xdotool key alt+F4
wait_for_dialog_closed Options
kill -0 "$SOLVANE_PID" || fail "solvane ended with the dialog"

store="$STORE_FILE"
store_has "hour=\"$newhour\"" || fail "hour $newhour not stored: $(cat "$store")"
store_has 'min="7"' || fail "minute 7 not stored: $(cat "$store")"
store_has 'file="run.sh"' || fail "file changed: $(cat "$store")"
store_has "dir=\"$WORK/programs\"" || fail "dir changed: $(cat "$store")"
# The dialog's position goes back where it came from (the section keeps its first spelling).
store_has 'left="320"' 'top="150"' || fail "the dialog's position was not kept: $(cat "$store")"

# The clock window shows the new start time at once, as a screen reader reads it.
newstart=$(printf %02d "$newhour"):07
wait_for 10 caption_is "Start time" "$newstart" \
    || fail "the clock window's start time is '$(caption_of "Start time")', not $newstart"
echo "screenshots: $shots/options-general.png $shots/options-program.png $shots/options-about.png"
echo "PASS"
