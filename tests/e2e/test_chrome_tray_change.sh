#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# A tray of the other protocol after the first: Solvane's first hide finds only an
# XEmbed tray (trayer), so Qt settles on XEmbed for all its tray icons; then trayer gives
# way to lxqt-panel, which speaks only StatusNotifierItem. The hide picture shows
# Solvane's own item there, with the menu exported (Maximize, separator, About, Close),
# which the panel draws: "Maximize" brings the window back and takes the item away; the
# item comes back in a restarted panel, and "Close" there ends Solvane.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require xdotool lxqt-panel import convert
start_display
start_session_bus
start_trayer

write_tray_store

start_solvane
click_clock_window 147 9
wait_for 10 clock_window_hidden || fail "the hide picture left the window shown"
wait_for 10 xembed_icon_shown || fail "no icon in trayer"
# A second start on the same store brings the window back, out of the tray.
"$BIN/solvane" >>"$WORK/solvane.log" 2>&1 || fail "the second start ended with status $?"
wait_for 10 clock_window_shown || fail "the second start did not show the window"
no_xembed_icon() { ! xembed_icon_shown; }
wait_for 10 no_xembed_icon || fail "the icon stayed in trayer"

kill "$TRAYER_PID"
wait "$TRAYER_PID" 2>/dev/null || true
start_lxqt_panel
watch_panel "$PANEL"
hide_to_panel
layout=$(dbus-send --session --print-reply --dest="${ITEM%%/*}" /MenuBar com.canonical.dbusmenu.GetLayout \
    int32:0 int32:-1 array:string:label,type 2>&1 \
    | awk '/string "(label|type)"/ { want = 1; next } want && /string "/ { sub(/.*string "/, ""); sub(/".*/, ""); printf "%s;", $0; want = 0 }')
[ "$layout" = "Maximize;separator;About;Close;" ] || fail "the exported menu is $layout"
right_click_icon
menu_screenshot tray-change
maximize_from_menu

# The item registers again with the watcher of a restarted panel.
hide_to_panel
stop_lxqt_panel
start_lxqt_panel
wait_for 10 sni_item_registered || fail "the item did not register with the new panel"
ICON_SEEN=""
wait_for 30 icon_drawn || fail "the new panel shows no icon (changed there: '$ICON_SEEN')"
read -r ICON_X ICON_Y ICON_W ICON_H <<<"$ICON"
right_click_icon
click_menu_item Close
wait_for 10 solvane_ended || fail "Close did not end solvane"
wait "$SOLVANE_PID" || fail "solvane exited with status $?"
wait_icon_gone Close
echo "PASS"
