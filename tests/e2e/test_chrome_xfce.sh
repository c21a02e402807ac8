#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# The tray on Xfce's panel, a real StatusNotifierItem host: its systray plugin draws an
# item's exported menu itself and never asks the program for one. The hide picture shows
# the icon in the panel; a left click on it does nothing; a right click shows Solvane's
# menu, once, at the icon; its "About" shows the About window and leaves the icon;
# "Maximize" brings the window back where it was and takes the icon away; "Close" ends
# Solvane and leaves the store as it was.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require xdotool xfce4-panel import convert
start_display
start_session_bus

# The panel with only the systray plugin, along the top of the screen, in a home of its
# own: xfconfd, which the panel asks for its settings over the session bus, reads them
# from the channel file there. It is started here rather than by the bus, so that it
# gets that home too.
PANEL_HOME="$WORK/panel-home"
panel_env=(env HOME="$PANEL_HOME" XDG_CONFIG_HOME="$PANEL_HOME/.config" XDG_CACHE_HOME="$PANEL_HOME/.cache"
    XDG_DATA_HOME="$PANEL_HOME/.local/share" NO_AT_BRIDGE=1)
mkdir -p "$PANEL_HOME/.config/xfce4/xfconf/xfce-perchannel-xml"
cat >"$PANEL_HOME/.config/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="length" type="uint" value="100"/>
      <property name="size" type="uint" value="30"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="systray"/>
  </property>
</channel>
XML
xfconfd=$(sed -n 's/^Exec=//p' /usr/share/dbus-1/services/org.xfce.Xfconf.service 2>/dev/null)
[ -x "$xfconfd" ] || fail "xfconfd is not installed"

"${panel_env[@]}" "$xfconfd" >"$WORK/xfconfd.log" 2>&1 &
PIDS+=($!)
wait_for 20 bus_name_owned org.xfce.Xfconf || fail "xfconfd did not start: $(cat "$WORK/xfconfd.log")"
"${panel_env[@]}" xfce4-panel --sm-client-disable >"$WORK/panel.log" 2>&1 &
PIDS+=($!)
wait_for 30 sni_host_registered || fail "the panel registered no StatusNotifierItem host: $(cat "$WORK/panel.log")"
wait_for 10 bash -c "xdotool search --onlyvisible --class '^xfce4-panel$' >/dev/null 2>&1" \
    || fail "the panel's window did not appear: $(cat "$WORK/panel.log")"
PANEL=$(xdotool search --onlyvisible --class '^xfce4-panel$' | head -n 1)

write_tray_store

start_solvane
[ -z "$(sni_items)" ] || fail "an item was registered before the hide picture: $(sni_items)"
watch_panel "$PANEL"

hide_to_panel
# The item exports its menu: hosts like this one show nothing else.
menu_path=$(dbus-send --session --print-reply --dest="${ITEM%%/*}" "/${ITEM#*/}" \
    org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierItem string:Menu 2>&1 \
    | sed -n 's/.*object path "\(.*\)"/\1/p')
[ -n "$menu_path" ] && [ "$menu_path" != /NO_DBUSMENU ] || fail "the item exports no menu: '$menu_path'"
echo "menu exported at $menu_path"

# A left click on the icon does nothing: no menu, no window.
xdotool mousemove $((ICON_X + ICON_W / 2)) $((ICON_Y + ICON_H / 2))
xdotool click 1
sleep 1
no_menu_open || fail "a left click opened a menu: $(open_menus)"
clock_window_shown && fail "a left click showed the window"

right_click_icon
# Xfce's panel puts the menu just below the icon.
[ "$my" -ge $((ICON_Y + ICON_H - 2)) ] && [ "$my" -le $((ICON_Y + ICON_H + 12)) ] \
    || fail "the menu at $mx,$my is not just below the icon"
menu_screenshot xfce
# "About" shows the About window; the clock window stays hidden and the icon stays.
click_menu_item About
about_shown() { xdotool search --onlyvisible --name '^About$' >/dev/null 2>&1; }
wait_for 10 about_shown || fail "no About window after the menu's About; windows: $(window_names)"
about=$(xdotool search --onlyvisible --name '^About$')
clock_window_hidden || fail "the menu's About showed the clock window"
sni_item_registered || fail "the menu's About removed the item"
xdotool mousemove --sync --window "$about" 148 192 click 1
wait_for 10 bash -c "! xdotool search --onlyvisible --name '^About\$' >/dev/null 2>&1" \
    || fail "OK did not close the About window"

right_click_icon
maximize_from_menu
# One menu per right click: none comes after the choice.
sleep 1
no_menu_open || fail "a menu opened after Maximize: $(open_menus)"

hide_to_panel
right_click_icon
click_menu_item Close
wait_for 10 solvane_ended || fail "Close did not end solvane"
wait "$SOLVANE_PID" || fail "solvane exited with status $?"
wait_icon_gone Close
store_unchanged || fail "Close changed the store"
echo "PASS"
