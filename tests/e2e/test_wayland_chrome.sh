#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# The clock window's chrome on the Wayland platform, driven through a compositor that
# takes real pointer input (weston's X11 backend on a private Xvfb; Solvane itself has no
# X display): a press in the header strip moves the window through weston, a press
# beside it does not; with no tray the hide picture keeps the window shown and says why;
# with a StatusNotifierItem host it takes the window off the screen and registers the
# item, whose menu's "Maximize" brings the window back and "Close" ends Solvane.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require convert
start_weston_x11
no_session_bus

write_store <<STORE
[Options]
hour="$(hour_away)"
STORE

SHOT="$WORK/output.png"

# Keeps the last screenshot, and writes Solvane's own messages (its log without the
# protocol lines) where fail shows them.
fail_wayland() {
    [ -f "$SHOT" ] && cp "$SHOT" "${SOLVANE_SCREENSHOT_DIR:-$WORK}/wayland-chrome-failed.png"
    grep -v '^\[ *[0-9.]*\]' "$WORK/protocol.log" >"$WORK/solvane.log" || true
    fail "$@"
}

# Takes a screenshot of weston's output to $SHOT and sets BOX ("width height left top").
shot_box() {
    weston_output_shot "$SHOT"
    BOX=$(output_box "$SHOT")
}

clock_window_on_output() {
    kill -0 "$SOLVANE_PID" 2>/dev/null || fail_wayland "solvane ended"
    shot_box
    read -r width height _ _ <<<"$BOX"
    [ "$width" = 174 ] && [ "$height" = 144 ]
}

output_empty() {
    shot_box
    [ "$BOX" = "0 0 0 0" ]
}

clock_window_at() {
    clock_window_on_output && [ "$(cut -d' ' -f3,4 <<<"$BOX")" = "$1 $2" ]
}

# Starts Solvane on the Wayland platform with its protocol log, and waits for its window.
start_wayland_solvane() {
    env -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DEBUG=client "$BIN/solvane" >"$WORK/protocol.log" 2>&1 &
    SOLVANE_PID=$!
    PIDS+=("$SOLVANE_PID")
    wait_for 30 clock_window_on_output || fail_wayland "no 174x144 window on weston's output (last seen: $BOX)"
    grep -q '^\[ *[0-9.]*\]  -> xdg_toplevel@[0-9]*\.set_app_id(' "$WORK/protocol.log" \
        || fail_wayland "the window is not a Wayland toplevel of Solvane's"
    read -r _ _ LEFT TOP <<<"$BOX"
    echo "window at $LEFT,$TOP"
}

# Move requests that weston received, and button releases that reached Solvane.
weston_moves() { grep -c 'xdg_toplevel@[0-9]*\.move(' "$WORK/weston.log" || true; }
solvane_releases() { grep -c 'wl_pointer@[0-9]*\.button([0-9]*, [0-9]*, 272, 0)' "$WORK/protocol.log" || true; }

# Presses the left button at (ox, oy) of the clock window, moves the pointer by (dx, dy)
# and releases it. $5 is "moves" or "stays".
drag_clock_window_wayland() {
    local ox="$1" oy="$2" dx="$3" dy="$4" moves releases
    moves=$(weston_moves)
    releases=$(solvane_releases)
    weston_pointer_at $((LEFT + ox)) $((TOP + oy))
    weston_xdotool mousedown 1
    if [ "$5" = moves ]; then
        # Weston takes the move only while the button is held: the pointer moves on and
        # the button goes up once weston has the request.
        wait_for 10 bash -c "[ \$(grep -c 'xdg_toplevel@[0-9]*\.move(' '$WORK/weston.log') -gt $moves ]" \
            || fail_wayland "the press at ($ox, $oy) asked weston for no move"
    fi
    weston_pointer_steps $((LEFT + ox)) $((TOP + oy)) "$dx" "$dy"
    weston_xdotool mouseup 1
    if [ "$5" = moves ]; then
        wait_for 10 clock_window_at $((LEFT + dx)) $((TOP + dy)) \
            || fail_wayland "after the drag from ($ox, $oy) the window is at $BOX, not at $((LEFT + dx)),$((TOP + dy))"
        LEFT=$((LEFT + dx))
        TOP=$((TOP + dy))
    else
        # The release reaches Solvane unless a move took the pointer over.
        wait_for 10 bash -c "[ \$(grep -c 'wl_pointer@[0-9]*\.button([0-9]*, [0-9]*, 272, 0)' '$WORK/protocol.log') \
            -gt $releases ] || [ \$(grep -c 'xdg_toplevel@[0-9]*\.move(' '$WORK/weston.log') -gt $moves ]" \
            || fail_wayland "the press at ($ox, $oy) did not reach Solvane"
        [ "$(weston_moves)" = "$moves" ] || fail_wayland "the press at ($ox, $oy) asked weston for a move"
        # A screenshot may still show the pointer where it was.
        wait_for 5 clock_window_at "$LEFT" "$TOP" || fail_wayland "the press at ($ox, $oy) moved the window to $BOX"
    fi
}

click_clock_window_wayland() {
    weston_pointer_at $((LEFT + $1)) $((TOP + $2))
    weston_xdotool click 1
}

start_wayland_solvane
# Drag towards the middle of the output, so the window stays whole on it.
dx=100
dy=60
[ "$LEFT" -lt 300 ] || dx=-100
[ "$TOP" -lt 220 ] || dy=-60
drag_clock_window_wayland 5 5 "$dx" "$dy" moves
drag_clock_window_wayland 1 5 "$dx" "$dy" stays
drag_clock_window_wayland 5 12 "$dx" "$dy" stays
shot="${SOLVANE_SCREENSHOT_DIR:-$WORK}/wayland-dragged.png"
cp "$SHOT" "$shot"
echo "screenshot: $shot"
drag_clock_window_wayland 5 5 $((-dx)) $((-dy)) moves

# No tray: the hide picture leaves the window shown and says so, once.
click_clock_window_wayland 147 9
wait_for 10 grep -q 'no system tray is available' "$WORK/protocol.log" \
    || fail_wayland "the hide picture with no tray said nothing"
# Two seconds or more of screenshots, and the protocol: a hidden window loses its toplevel.
! wait_for 3 output_empty || fail_wayland "the hide picture hid the window with no tray to bring it back"
! grep -q '^\[ *[0-9.]*\]  -> xdg_toplevel@[0-9]*\.destroy(' "$WORK/protocol.log" \
    || fail_wayland "the hide picture took the window's toplevel away with no tray to bring it back"
wait_for 5 clock_window_at "$LEFT" "$TOP" || fail_wayland "the window is at $BOX after the hide picture, not at $LEFT,$TOP"
[ "$(grep -c 'no system tray' "$WORK/protocol.log")" -eq 1 ] || fail_wayland "no single line about the missing tray"
kill "$SOLVANE_PID"
wait "$SOLVANE_PID" 2>/dev/null || true

# A StatusNotifierItem host.
start_session_bus
start_sni_watcher
start_wayland_solvane
grep -q '^registered' "$WATCHER_LOG" && fail_wayland "an item was registered before the hide picture"

# $1: how many registrations there are once the item is shown.
hide_to_tray() {
    click_clock_window_wayland 147 9
    wait_for 10 output_empty || fail_wayland "the hide picture left $BOX on weston's output"
    wait_for 10 bash -c "[ \$(grep -c '^registered' '$WATCHER_LOG') -ge $1 ]" || fail_wayland "no item was registered"
    read -r _ ITEM ITEM_PATH <<<"$(grep '^registered' "$WATCHER_LOG" | tail -n 1)"
    echo "item $ITEM $ITEM_PATH"
}

# The host's context-menu request opens the menu; weston places it, as it does every
# window without a parent. Sets MENU ("width height left top").
open_menu() {
    dbus-send --session --type=method_call --dest="$ITEM" "$ITEM_PATH" org.kde.StatusNotifierItem.ContextMenu \
        int32:400 int32:300 || fail_wayland "the item did not take the context-menu request"
    wait_for 10 menu_on_output || fail_wayland "the context-menu request opened no menu (last seen: $BOX)"
    MENU="$BOX"
}

# The menu: three items and a separator, wider than tall, smaller than the clock window.
menu_on_output() {
    kill -0 "$SOLVANE_PID" 2>/dev/null || fail_wayland "solvane ended"
    shot_box
    read -r width height _ _ <<<"$BOX"
    [ "$height" -ge 40 ] && [ "$height" -lt 144 ] && [ "$width" -gt "$height" ]
}

# Whether the open menu shows its three rows of text; sets ROWS.
menu_rows_shown() {
    local w h x y
    read -r w h x y <<<"$MENU"
    ROWS=$(text_rows "$SHOT" "${w}x$h+$x+$y")
    [ "$(wc -l <<<"$ROWS")" -eq 3 ] && return 0
    weston_output_shot "$SHOT"
    return 1
}

# Clicks an item of the open menu: "Maximize" or "Close", the first and the last of its
# three rows of text, found on a screenshot.
click_menu_item_wayland() {
    local w h x y rows top bottom
    read -r w h x y <<<"$MENU"
    wait_for 5 menu_rows_shown || fail_wayland "the menu shows no three rows of text: $(tr '\n' ' ' <<<"$ROWS")"
    rows="$ROWS"
    case "$1" in
    Maximize) read -r top bottom <<<"$(head -n 1 <<<"$rows")" ;;
    Close) read -r top bottom <<<"$(tail -n 1 <<<"$rows")" ;;
    esac
    weston_pointer_at $((x + w / 3)) $((y + (top + bottom) / 2))
    weston_xdotool click 1
}

hide_to_tray 1
open_menu
shot="${SOLVANE_SCREENSHOT_DIR:-$WORK}/wayland-sni-menu.png"
cp "$SHOT" "$shot"
echo "menu $MENU; screenshot: $shot"
click_menu_item_wayland Maximize
wait_for 10 clock_window_on_output || fail_wayland "Maximize did not bring the window back (seen: $BOX)"
wait_for 10 bash -c "[ \$(grep -c '^unregistered' '$WATCHER_LOG') -ge 1 ]" || fail_wayland "the item stayed after Maximize"
read -r _ _ LEFT TOP <<<"$BOX"
echo "window back at $LEFT,$TOP"

hide_to_tray 2
open_menu
click_menu_item_wayland Close
wait_for 10 solvane_ended || fail_wayland "Close did not end solvane"
wait "$SOLVANE_PID" || fail_wayland "solvane exited with status $?"
wait_for 10 bash -c "[ \$(grep -c '^unregistered' '$WATCHER_LOG') -ge 2 ]" || fail_wayland "the item stayed after Close"
wait_for 10 output_empty || fail_wayland "something stayed on weston's output after Close: $BOX"
cat "$WATCHER_LOG"
echo "PASS"
