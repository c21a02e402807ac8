#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# "About" from the tray menu shows the About window while the clock window stays hidden
# and the icon stays; closing the About window changes neither, and solvane runs on.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require xdotool
start_display
no_session_bus
start_trayer

hour=$(hour_away)
write_store <<STORE
[Options]
hour="$hour"
STORE
start_solvane

about_shown() { xdotool search --onlyvisible --name '^About$' >/dev/null 2>&1; }

click_clock_window 147 9
wait_for 10 clock_window_hidden || fail "the hide picture left the window shown"
wait_for 10 xembed_icon_steady || fail "no icon in the tray"
read -r icon icon_x icon_y icon_w icon_h <<<"$(xembed_icon)"
xdotool mousemove $((icon_x + icon_w / 2)) $((icon_y + icon_h / 2)) mousedown 3
wait_for_solvane_menu
xdotool mouseup 3
click_menu_item About
wait_for 10 about_shown || fail "no About window after the menu's About; windows: $(window_names)"
about=$(xdotool search --onlyvisible --name '^About$')
[ "$(wc -l <<<"$about")" -eq 1 ] || fail "more than one About window: $(window_names)"
sleep 0.3
screenshot "${SOLVANE_SCREENSHOT_DIR:-$WORK}/about-from-tray.png"
clock_window_hidden || fail "the menu's About showed the clock window"
xembed_icon_shown || fail "the menu's About removed the icon"

xdotool mousemove --sync --window "$about" 148 192 click 1
wait_for 10 bash -c "! xdotool search --onlyvisible --name '^About\$' >/dev/null 2>&1" \
    || fail "OK did not close the About window"
sleep 1
kill -0 "$SOLVANE_PID" || fail "closing the About window ended solvane"
clock_window_hidden || fail "closing the About window showed the clock window"
xembed_icon_shown || fail "closing the About window removed the icon"
echo "PASS"
