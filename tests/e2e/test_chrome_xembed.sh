#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# The tray on an XEmbed tray host (trayer), which leaves the menu to the program: the hide
# picture hides the clock window and shows the icon; a left click and a double click on
# it do nothing; a right-button press opens Solvane's menu at the pointer, once (Qt would
# pop up a menu it was given itself, besides reporting the press); "Maximize" brings the
# window back and removes the icon; "Close" removes the icon and ends the application
# without storing the position.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require xdotool
start_display
no_session_bus
start_trayer

hour=$(hour_away)
write_store <<STORE
[Options]
hour="$hour"
[MainForm]
top="300"
left="420"
STORE
before=$(sha256sum "$XDG_CONFIG_HOME/quorvel.ini")

start_solvane
[ -z "$(xembed_icon)" ] || fail "an icon is shown before the hide picture"

hide_to_tray() {
    click_clock_window 147 9
    wait_for 10 clock_window_hidden || fail "the hide picture left the window shown"
    wait_for 10 xembed_icon_steady || fail "no icon in the tray"
    read -r ICON ICON_X ICON_Y ICON_W ICON_H <<<"$(xembed_icon)"
    echo "icon $ICON at $ICON_X,$ICON_Y, ${ICON_W}x$ICON_H"
    # Once the clock is drawn (its red case), none of the bitmap's silver background is
    # left around it: that is transparent.
    wait_for 30 icon_drawn || fail "the icon shows no red clock"
    silver=$(count_colour "$WORK/icon.png" "${ICON_W}x$ICON_H+$ICON_X+$ICON_Y" '#C0C0C0')
    [ "$silver" -eq 0 ] || fail "the icon shows $silver pixels of its silver background"
}
# Whether the icon's area shows the clock's red case: the tray scales the picture
# smoothly, so few pixels are exactly red.
icon_drawn() {
    import -window root "$WORK/icon.png" 2>/dev/null || return 1
    [ "$(convert "$WORK/icon.png" -crop "${ICON_W}x$ICON_H+$ICON_X+$ICON_Y" +repage -depth 8 txt:- 2>/dev/null | awk '
        NR > 1 { v = $2; gsub(/[()]/, "", v); split(v, c, ",")
                 if (c[1] >= 160 && c[2] < 100 && c[3] < 100) n++ }
        END { print n + 0 }')" -ge 10 ]
}

hide_to_tray
# A left click and a double click on the icon do nothing.
xdotool mousemove $((ICON_X + ICON_W / 2)) $((ICON_Y + ICON_H / 2))
sleep 0.2
xdotool click 1
sleep 0.5
xdotool click --repeat 2 --delay 80 1
sleep 1
no_menu_open || fail "a left click opened a menu: $(open_menus)"
clock_window_shown && fail "a left click showed the window"

# A right-button press opens the menu at the pointer, before the button is released.
right_press_icon() {
    local attempt
    px=$((ICON_X + ICON_W / 2)) py=$((ICON_Y + ICON_H / 2))
    for attempt in 1 2; do
        xdotool mousemove "$px" "$py" mousedown 3
        MENU_SEEN=""
        wait_for 15 menu_settled && break
        # Qt deactivates the application a moment after the hidden window has lost the
        # focus, and that closes a menu opened before it; under a heavy load the moment
        # can come late. A user would press again.
        xdotool mouseup 3
        echo "no menu after the right-button press; pressing again"
    done
    wait_for_solvane_menu
    xdotool mouseup 3
    read -r _ mx my mw mh <<<"$MENU"
    [ "$mx,$my" = "$px,$py" ] || fail "the menu opened at $mx,$my, not at the pointer $px,$py"
}
right_press_icon
echo "menu at $mx,$my, ${mw}x$mh: $(tr '\n' ';' <<<"$MENU_ROWS")"
shot="${SOLVANE_SCREENSHOT_DIR:-$WORK}/chrome-xembed-menu.png"
screenshot "$shot"
echo "screenshot: $shot"
# Dismissed, the menu stays closed: it was shown once.
xdotool key Escape
wait_for 5 no_menu_open || fail "Escape left a menu open: $(open_menus)"
sleep 1
no_menu_open || fail "a menu opened again after it was dismissed: $(open_menus)"

right_press_icon
# "Maximize": the window is back where it was, the icon gone.
click_menu_item Maximize
wait_for 10 clock_window_shown || fail "Maximize did not show the window"
wait_for 10 clock_window_at 420,300 || fail "Maximize showed the window at $(clock_window_position)"
wait_for 10 bash -c "! xwininfo -id $ICON 2>/dev/null | grep -q IsViewable" || fail "the icon stayed after Maximize"
wait_for 5 clock_window_size 174x144 \
    || fail "Maximize changed the size to $(xdotool getwindowgeometry "$SOLVANE_WINDOW" | sed -n 's/.*Geometry: //p')"
no_menu_open || fail "a menu opened after Maximize: $(open_menus)"

# "Close": the icon goes, the application ends, the stored position stays as it was.
hide_to_tray
right_press_icon
click_menu_item Close
wait_for 10 solvane_ended || fail "Close did not end solvane"
wait "$SOLVANE_PID" || fail "solvane exited with status $?"
wait_for 5 no_other_solvane_windows || fail "a window of solvane is left: $(other_solvane_windows)"
[ "$(sha256sum "$XDG_CONFIG_HOME/quorvel.ini")" = "$before" ] || fail "Close changed the store"
echo "PASS"
