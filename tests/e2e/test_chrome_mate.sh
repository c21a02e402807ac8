#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# The tray in MATE's notification area, under openbox: a real tray that speaks both
# protocols, StatusNotifierItem (as which Solvane's icon shows when the host is there)
# and XEmbed. Panel first, then Solvane: the hide picture shows the icon in the area; a
# right click on it shows Solvane's menu, drawn by the area, at the icon; "Maximize"
# brings the window back where it was and takes the icon away; "Close" ends Solvane.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require xdotool mate-panel dbus-update-activation-environment import convert
start_display
start_session_bus

# A top panel with the notification area alone (no clock that changes what the panel
# shows), from a settings file in a home of its own. The area is an applet that the bus
# starts: it gets that home too, and is kept from waiting for an accessibility bus.
PANEL_HOME="$WORK/panel-home"
panel_env=(HOME="$PANEL_HOME" XDG_CONFIG_HOME="$PANEL_HOME/.config" XDG_CACHE_HOME="$PANEL_HOME/.cache"
    XDG_DATA_HOME="$PANEL_HOME/.local/share" GSETTINGS_BACKEND=keyfile NO_AT_BRIDGE=1)
mkdir -p "$PANEL_HOME/.config/glib-2.0/settings"
cat >"$PANEL_HOME/.config/glib-2.0/settings/keyfile" <<'KEYS'
[org/mate/panel/general]
toplevel-id-list=['top']
object-id-list=['notification-area']

[org/mate/panel/toplevels/top]
orientation='top'
expand=true
size=30

[org/mate/panel/objects/notification-area]
object-type='applet'
applet-iid='NotificationAreaAppletFactory::NotificationArea'
toplevel-id='top'
position=0
locked=true
KEYS
dbus-update-activation-environment "${panel_env[@]}" || fail "the bus took no environment for the applet"
env "${panel_env[@]}" mate-panel --sm-client-disable >"$WORK/panel.log" 2>&1 &
PIDS+=($!)
wait_for 30 bus_name_owned org.mate.panel.applet.NotificationAreaAppletFactory \
    || fail "the notification area did not start: $(cat "$WORK/panel.log")"
wait_for 30 sni_host_registered || fail "the area registered no StatusNotifierItem host"
wait_for 10 bash -c "xdotool search --onlyvisible --class '^mate-panel$' >/dev/null 2>&1" \
    || fail "the panel's window did not appear: $(cat "$WORK/panel.log")"
PANEL=$(xdotool search --onlyvisible --class '^mate-panel$' | head -n 1)

write_tray_store

start_solvane
watch_panel "$PANEL"
# Once it has held an icon, the area shows a handle where the icon was.
PANEL_KEEPS_HANDLE=1
hide_to_panel
right_click_icon
menu_screenshot mate
maximize_from_menu

hide_to_panel
right_click_icon
click_menu_item Close
wait_for 10 solvane_ended || fail "Close did not end solvane"
wait "$SOLVANE_PID" || fail "solvane exited with status $?"
wait_icon_gone Close
store_unchanged || fail "Close changed the store"
echo "PASS"
