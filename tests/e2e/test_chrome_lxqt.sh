#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# The tray on lxqt-panel with only its Status Notifier plugin, under openbox: a host that
# speaks StatusNotifierItem alone, with no XEmbed tray to fall back on. Solvane started
# before the panel, as an autostart entry racing the panel starts it: its hide picture
# says there is no tray and leaves the window shown; once the panel is up, the hide
# shows the icon there, whose right click shows Solvane's menu, drawn by the panel;
# "Maximize" brings the window back and takes the icon away. A restart of the panel while
# the window is hidden brings the icon back in the new panel, and "Close" there ends
# Solvane. Then Solvane started after the panel: hide, menu, Close.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require xdotool lxqt-panel import convert
start_display
start_session_bus

write_tray_store

# Solvane first. Before any tray is there, the hide picture leaves the window shown.
start_solvane
click_clock_window 147 9
wait_for 10 log_says "no system tray is available, so the window stays shown" \
    || fail "the hide picture without a tray said nothing"
clock_window_shown || fail "the hide picture without a tray hid the window"

start_lxqt_panel
watch_panel "$PANEL"
hide_to_panel
right_click_icon
menu_screenshot lxqt
maximize_from_menu

# A panel restart while the window is hidden: the icon comes back in the new panel.
hide_to_panel
stop_lxqt_panel
start_lxqt_panel
# The new panel looks as the old one did: the icon is what differs from the old one's
# picture without it.
wait_for 10 sni_item_registered || fail "the item did not register with the new panel"
ITEM=$(sni_items | head -n 1)
ICON_SEEN=""
wait_for 30 icon_drawn || fail "the new panel shows no icon (changed there: '$ICON_SEEN')"
read -r ICON_X ICON_Y ICON_W ICON_H <<<"$ICON"
clock_window_hidden || fail "the panel's restart showed the window"
right_click_icon
click_menu_item Close
wait_for 10 solvane_ended || fail "Close did not end solvane"
wait "$SOLVANE_PID" || fail "solvane exited with status $?"
wait_icon_gone Close
store_unchanged || fail "Close changed the store"

# Solvane after the panel.
start_solvane
hide_to_panel
right_click_icon
click_menu_item Close
wait_for 10 solvane_ended || fail "Close did not end solvane"
wait "$SOLVANE_PID" || fail "solvane exited with status $?"
wait_icon_gone Close
echo "PASS"
