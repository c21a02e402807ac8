# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# Shared by the notification checks: dunst, Debian's notification server, on a private
# session bus, with a context menu of our own in place of dmenu, and a log of what is
# said to the server. Source it after lib.sh and start_display.

# Starts a private session bus, dunst on it (DUNST_PID) and a monitor of the notification calls in
# $WORK/bus.log. The action a test picks from dunst's context menu (dunstctl action) is
# the line in $WORK/choice; what the menu offered goes to $WORK/menu.log.
start_dunst() {
    require dunst dunstctl dbus-monitor
    start_session_bus
    cat >"$WORK/menu.sh" <<'MENU'
#!/bin/sh
cat >>"$NOTIFY_MENU_LOG"
grep -m 1 -F -- "#$(cat "$NOTIFY_CHOICE") " "$NOTIFY_MENU_LOG"
MENU
    chmod +x "$WORK/menu.sh"
    cat >"$WORK/dunstrc" <<CONFIG
[global]
    dmenu = $WORK/menu.sh
    history_length = 50
CONFIG
    : >"$WORK/choice"
    NOTIFY_MENU_LOG="$WORK/menu.log" NOTIFY_CHOICE="$WORK/choice" \
        dunst -config "$WORK/dunstrc" >"$WORK/dunst.log" 2>&1 &
    DUNST_PID=$!
    PIDS+=("$DUNST_PID")
    # Waits for the name without calling it: a call before dunst owns it has the bus start
    # a second dunst of its own (D-Bus activation), with the default settings, which then
    # keeps the name.
    wait_for 20 notification_server_running || fail "dunst did not start: $(cat "$WORK/dunst.log")"
    dbus-monitor --session "interface='org.freedesktop.Notifications'" >>"$WORK/bus.log" 2>&1 &
    PIDS+=($!)
    # The monitor's first lines are its own name's signals.
    wait_for 10 test -s "$WORK/bus.log" || fail "dbus-monitor did not start"
}

notification_server_running() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.Notifications 2>/dev/null | grep -q 'boolean true'
}

displayed_notifications() { dunstctl count displayed 2>/dev/null; }
# Whether dunst shows $1 notifications now.
notifications_displayed() { [ "$(displayed_notifications)" = "$1" ]; }
# Whether dunst's history holds $1 notifications.
notifications_in_history() { [ "$(dunstctl count history 2>/dev/null)" = "$1" ]; }

# The notifications dunst has shown and closed, one "summary<TAB>body" line each, with the
# body's markup escapes undone and its line breaks as "\n".
notification_history() {
    dunstctl history | /usr/bin/python3 -c '
import html, json, sys
for n in json.load(sys.stdin)["data"][0]:
    body = html.unescape(n["body"]["data"]).replace("\n", "\\n")
    print(html.unescape(n["summary"]["data"]) + "\t" + body)'
}

# Picks the action labelled $1 from the context menu of the newest notification.
choose_action() {
    printf '%s\n' "$1" >"$WORK/choice"
    dunstctl action 0 || fail "dunstctl action failed"
}

# A command prefix that runs a program with its clock moved by libfaketime: the offset
# from the real time is read from $WORK/faketime at every clock reading, so fake_clock_at
# changes it while the program runs. Monotonic clocks stay real: Qt's timers count on them.
# (A prefix, not a function: a function started in the background is a subshell, whose
# pid is not the program's.) In the sanitizer build the library comes before the
# sanitizer's runtime, which then must not insist on coming first.
FAKETIME_LIBRARY=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
FAKE_CLOCK=(env LD_PRELOAD="$FAKETIME_LIBRARY" FAKETIME_TIMESTAMP_FILE="$WORK/faketime" FAKETIME_NO_CACHE=1
    FAKETIME_DONT_FAKE_MONOTONIC=1 ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0")

# Sets the fake clock to the next time of day "$1" (hh:mm:ss) to come, today or tomorrow.
fake_clock_at() {
    local now target
    now=$(date +%s)
    target=$(date -d "$(date +%F) $1" +%s)
    [ "$target" -gt "$now" ] || target=$(date -d "$(date -d tomorrow +%F) $1" +%s)
    echo "+$((target - now))" >"$WORK/faketime.new"
    mv -f "$WORK/faketime.new" "$WORK/faketime"
}

# Moves the fake clock on by $1 seconds.
fake_clock_forward() {
    local offset
    offset=$(tr -d '+\n' <"$WORK/faketime")
    echo "+$((offset + $1))" >"$WORK/faketime.new"
    mv -f "$WORK/faketime.new" "$WORK/faketime"
}

# Starts solvane under the fake clock and waits for its window; sets SOLVANE_PID and
# SOLVANE_WINDOW as start_solvane does.
start_solvane_fake_clock() {
    [ -e "$FAKETIME_LIBRARY" ] || require faketime
    "${FAKE_CLOCK[@]}" "$BIN/solvane" >>"$WORK/solvane.log" 2>&1 &
    SOLVANE_PID=$!
    PIDS+=("$SOLVANE_PID")
    wait_for 30 own_solvane_windows >/dev/null \
        || fail "no window titled Solvane; windows: $(window_names); solvane $(solvane_state)"
    SOLVANE_WINDOW=$(own_solvane_windows | head -n 1)
}

# Whether the clock window's Time field shows a time (lime text on black).
time_field_drawn() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$SOLVANE_WINDOW")"
    import -window root "$WORK/time.png" 2>/dev/null || return 1
    [ "$(count_lime "$WORK/time.png" "65x20+$((X + 56))+$((Y + 40))")" -ge 20 ]
}

# Whether the Time field has changed since $WORK/time.png was taken.
time_field_changed() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$SOLVANE_WINDOW")"
    import -window root "$WORK/time-now.png" 2>/dev/null || return 1
    region_differs "$WORK/time.png" "$WORK/time-now.png" "65x20+$((X + 56))+$((Y + 40))"
}
