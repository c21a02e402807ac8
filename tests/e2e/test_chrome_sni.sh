#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# The tray on a StatusNotifierItem host that asks the program for its menu (as KDE's
# does where no menu is exported): a private session bus with a watcher of our own and
# no XEmbed tray. The hide picture registers the item (the window's icon, tip "Solvane",
# the menu exported for hosts that draw it); the host's activate request does nothing;
# its context-menu request opens the menu at the pointer, once; "Maximize" and "Close"
# take the item away again.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require xdotool
start_display
start_session_bus
start_sni_watcher

write_tray_store

start_solvane
# A registration comes over the bus a moment after whatever asked for it.
sleep 0.5
grep -q '^registered' "$WATCHER_LOG" && fail "an item was registered before the hide picture"

registrations() { grep -c '^registered' "$WATCHER_LOG" || true; }
unregistrations() { grep -c '^unregistered' "$WATCHER_LOG" || true; }

# $1: how many registrations there are once the item is shown.
hide_to_tray() {
    click_clock_window 147 9
    wait_for 10 clock_window_hidden || fail "the hide picture left the window shown"
    wait_for 10 bash -c "[ \$(grep -c '^registered' '$WATCHER_LOG') -ge $1 ]" || fail "no item was registered"
    read -r _ ITEM ITEM_PATH <<<"$(grep '^registered' "$WATCHER_LOG" | tail -n 1)"
    echo "item $ITEM $ITEM_PATH"
    # Qt on X11 deactivates the application only 400 ms after the hidden window has lost
    # the focus, and that deactivation closes a menu opened before it. A user's right
    # click comes later than that; the check waits it out too, with room for a slow machine.
    sleep 1
}

item_call() {
    dbus-send --session --type=method_call --dest="$ITEM" "$ITEM_PATH" "org.kde.StatusNotifierItem.$1" \
        int32:"$2" int32:"$3"
}

item_property() {
    dbus-send --session --print-reply --dest="$ITEM" "$ITEM_PATH" org.freedesktop.DBus.Properties.Get \
        string:org.kde.StatusNotifierItem string:"$1"
}

# Whether the item's tip is Solvane and its icon has a 32-pixel picture; the item may
# still be setting them up just after it has registered.
item_tip_and_icon() {
    tip=$(item_property ToolTip 2>&1) || return 1
    icon=$(item_property IconPixmap 2>&1) || return 1
    grep -q '"Solvane"' <<<"$tip" && grep -q 'int32 32' <<<"$icon"
}

hide_to_tray 1
tip="" icon=""
wait_for 5 item_tip_and_icon || fail "the item's tip is not Solvane or it has no 32-pixel icon: $tip $(head -5 <<<"$icon")"

# The menu exported over DBusMenu: its entries' labels and separators, in order.
menu_path=$(item_property Menu | sed -n 's/.*object path "\(.*\)"/\1/p')
[ -n "$menu_path" ] && [ "$menu_path" != /NO_DBUSMENU ] || fail "the item exports no menu: '$menu_path'"
layout=$(dbus-send --session --print-reply --dest="$ITEM" "$menu_path" com.canonical.dbusmenu.GetLayout \
    int32:0 int32:-1 array:string:label,type 2>&1 \
    | awk '/string "(label|type)"/ { want = 1; next } want && /string "/ { sub(/.*string "/, ""); sub(/".*/, ""); printf "%s;", $0; want = 0 }')
[ "$layout" = "Maximize;separator;About;Close;" ] || fail "the exported menu is $layout"

# The host's activate request (a left click on its icon) does nothing.
xdotool mousemove 500 400
item_call Activate 500 400
sleep 1
no_menu_open || fail "Activate opened a menu: $(open_menus)"
clock_window_shown && fail "Activate showed the window"

# The context-menu request opens the menu at the pointer, once.
context_menu() {
    local attempt
    xdotool mousemove "$1" "$2"
    for attempt in 1 2; do
        item_call ContextMenu "$1" "$2"
        MENU_SEEN=""
        wait_for 15 menu_settled && break
        # Under a heavy load the deactivation (above) may still come after the wait.
        echo "no menu after the context-menu request; sending it again"
    done
    wait_for_solvane_menu
    read -r _ mx my mw mh <<<"$MENU"
    [ "$mx,$my" = "$1,$2" ] || fail "the menu opened at $mx,$my, not at the pointer $1,$2"
}
context_menu 500 400
echo "menu at $mx,$my, ${mw}x$mh: $(tr '\n' ';' <<<"$MENU_ROWS")"
menu_screenshot sni
xdotool key Escape
wait_for 5 no_menu_open || fail "Escape left a menu open: $(open_menus)"
sleep 1
no_menu_open || fail "a menu opened again after it was dismissed: $(open_menus)"

context_menu 500 400
click_menu_item Maximize
wait_for 10 clock_window_shown || fail "Maximize did not show the window"
wait_for 10 clock_window_at 300,200 || fail "Maximize showed the window at $(clock_window_position)"
wait_for 10 bash -c "[ \$(grep -c '^unregistered' '$WATCHER_LOG') -ge 1 ]" || fail "the item stayed after Maximize"
no_menu_open || fail "a menu opened after Maximize: $(open_menus)"

hide_to_tray 2
context_menu 450 350
click_menu_item Close
wait_for 10 solvane_ended || fail "Close did not end solvane"
wait "$SOLVANE_PID" || fail "solvane exited with status $?"
wait_for 10 bash -c "[ \$(grep -c '^unregistered' '$WATCHER_LOG') -ge 2 ]" || fail "the item stayed after Close"
store_unchanged || fail "Close changed the store"
cat "$WATCHER_LOG"
echo "PASS"
