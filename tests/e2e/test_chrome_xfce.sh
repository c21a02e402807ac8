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

name_owned() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:"$1" 2>/dev/null | grep -q 'boolean true'
}
watcher_property() {
    dbus-send --session --print-reply --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher string:"$1" 2>/dev/null
}
host_registered() { watcher_property IsStatusNotifierHostRegistered | grep -q 'boolean true'; }
# The items registered with the panel's watcher, "service/path" each.
items() { watcher_property RegisteredStatusNotifierItems | sed -n 's/^ *string "\(.*\)"$/\1/p'; }
item_registered() { [ -n "$(items)" ]; }
item_unregistered() { ! items | grep -qxF "$ITEM"; }

"${panel_env[@]}" "$xfconfd" >"$WORK/xfconfd.log" 2>&1 &
PIDS+=($!)
wait_for 20 name_owned org.xfce.Xfconf || fail "xfconfd did not start: $(cat "$WORK/xfconfd.log")"
"${panel_env[@]}" xfce4-panel --sm-client-disable >"$WORK/panel.log" 2>&1 &
PIDS+=($!)
wait_for 30 host_registered || fail "the panel registered no StatusNotifierItem host: $(cat "$WORK/panel.log")"
wait_for 10 bash -c "xdotool search --onlyvisible --class '^xfce4-panel$' >/dev/null 2>&1" \
    || fail "the panel's window did not appear: $(cat "$WORK/panel.log")"
PANEL=$(xdotool search --onlyvisible --class '^xfce4-panel$' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$PANEL")"
PANEL_AREA="${WIDTH}x$HEIGHT+$X+$Y" PANEL_X=$X PANEL_Y=$Y
echo "panel at $PANEL_AREA"

hour=$(hour_away)
write_store <<STORE
[Options]
hour="$hour"
[MainForm]
top="200"
left="300"
STORE
before=$(sha256sum "$XDG_CONFIG_HOME/quorvel.ini")

start_solvane
[ -z "$(items)" ] || fail "an item was registered before the hide picture: $(items)"

# The area of the screen where screenshots $1 and $2 differ within the panel, "x y width
# height" on the screen; nothing when they are alike.
panel_change() {
    local box
    box=$(convert "$1" "$2" -crop "$PANEL_AREA" +repage -compose difference -composite -colorspace gray \
        -threshold 0 -trim -format '%w %h %X %Y' info: 2>/dev/null | tr -d '+')
    case "$box" in
    "" | "1 1 -1 -1") ;;
    *)
        read -r w h x y <<<"$box"
        echo "$((x + PANEL_X)) $((y + PANEL_Y)) $w $h"
        ;;
    esac
}
# The panel without the icon, once it is drawn: two screenshots in a row alike there.
EMPTY_PANEL="$WORK/panel-empty.png"
panel_drawn() {
    import -window root "$WORK/panel-now.png" 2>/dev/null || return 1
    [ -f "$EMPTY_PANEL" ] && [ -z "$(panel_change "$EMPTY_PANEL" "$WORK/panel-now.png")" ] && return 0
    mv -f "$WORK/panel-now.png" "$EMPTY_PANEL"
    return 1
}
wait_for 30 panel_drawn || fail "the panel does not settle"

# Whether the panel shows the icon, in the same place as at the last call: the panel
# places and draws an icon a moment after the item has registered. Sets ICON.
ICON_SEEN=""
icon_drawn() {
    import -window root "$WORK/panel-now.png" 2>/dev/null || return 1
    ICON=$(panel_change "$EMPTY_PANEL" "$WORK/panel-now.png")
    [ -n "$ICON" ] && [ "$ICON" = "$ICON_SEEN" ] && return 0
    ICON_SEEN="$ICON"
    return 1
}
icon_gone() {
    import -window root "$WORK/panel-now.png" 2>/dev/null || return 1
    [ -z "$(panel_change "$EMPTY_PANEL" "$WORK/panel-now.png")" ]
}

hide_to_tray() {
    click_clock_window 147 9
    wait_for 10 clock_window_hidden || fail "the hide picture left the window shown"
    wait_for 10 item_registered || fail "no item was registered with the panel"
    ITEM=$(items | head -n 1)
    ICON_SEEN=""
    wait_for 30 icon_drawn || fail "the panel shows no icon (changed there: '$ICON_SEEN'; items: $(items))"
    read -r ICON_X ICON_Y ICON_W ICON_H <<<"$ICON"
    echo "item $ITEM; icon at $ICON_X,$ICON_Y, ${ICON_W}x$ICON_H"
    # The icon's background is transparent: none of the bitmap's silver is left around it.
    silver=$(count_colour "$WORK/panel-now.png" "${ICON_W}x$ICON_H+$ICON_X+$ICON_Y" '#C0C0C0')
    [ "$silver" -eq 0 ] || fail "the icon shows $silver pixels of its silver background"
}

# The icon is gone from the panel and the item from its watcher.
wait_icon_gone() {
    wait_for 10 item_unregistered || fail "the item stayed after $1"
    wait_for 30 icon_gone || fail "the icon stayed in the panel after $1"
}

right_click_icon() {
    xdotool mousemove $((ICON_X + ICON_W / 2)) $((ICON_Y + ICON_H / 2))
    xdotool click 3
    wait_for_solvane_menu
    read -r _ mx my mw mh <<<"$MENU"
    # The panel puts the menu at the icon: just below it, and overlapping it across.
    [ "$my" -ge $((ICON_Y + ICON_H - 2)) ] && [ "$my" -le $((ICON_Y + ICON_H + 12)) ] \
        && [ "$mx" -le $((ICON_X + ICON_W)) ] && [ $((mx + mw)) -ge "$ICON_X" ] \
        || fail "the menu at $mx,$my (${mw}x$mh) is not at the icon"
    echo "menu at $mx,$my, ${mw}x$mh: $(tr '\n' ';' <<<"$MENU_ROWS")"
}

hide_to_tray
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
shot="${SOLVANE_SCREENSHOT_DIR:-$WORK}/chrome-xfce-menu.png"
screenshot "$shot"
echo "screenshot: $shot"
# "About" shows the About window; the clock window stays hidden and the icon stays.
click_menu_item About
about_shown() { xdotool search --onlyvisible --name '^About$' >/dev/null 2>&1; }
wait_for 10 about_shown || fail "no About window after the menu's About; windows: $(window_names)"
about=$(xdotool search --onlyvisible --name '^About$')
clock_window_hidden || fail "the menu's About showed the clock window"
item_registered || fail "the menu's About removed the item"
xdotool mousemove --sync --window "$about" 148 192 click 1
wait_for 10 bash -c "! xdotool search --onlyvisible --name '^About\$' >/dev/null 2>&1" \
    || fail "OK did not close the About window"

right_click_icon
click_menu_item Maximize
wait_for 10 clock_window_shown || fail "Maximize did not show the window"
wait_for 10 clock_window_at 300,200 || fail "Maximize showed the window at $(clock_window_position)"
wait_icon_gone Maximize
# One menu per right click: none comes after the choice.
sleep 1
no_menu_open || fail "a menu opened after Maximize: $(open_menus)"

hide_to_tray
right_click_icon
click_menu_item Close
wait_for 10 solvane_ended || fail "Close did not end solvane"
wait "$SOLVANE_PID" || fail "solvane exited with status $?"
wait_icon_gone Close
[ "$(sha256sum "$XDG_CONFIG_HOME/quorvel.ini")" = "$before" ] || fail "Close changed the store"
echo "PASS"
