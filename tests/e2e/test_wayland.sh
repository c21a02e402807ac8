#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# With only a Wayland display (weston, headless), Solvane runs on the Wayland platform:
# its window is mapped and shows the default skin, the clock ticks, start-up prints
# nothing, and at the start minute the launch fires and Solvane ends; the window is a
# Wayland toplevel whose app id names the desktop entry.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require convert
start_weston

# The place of the window in a screenshot, as "width height left top": everything that
# is not weston's plain background.
window_box() {
    convert "$1" -trim -format '%w %h %X %Y' info: 2>/dev/null | tr -d '+'
}

write_store <<STORE
[Options]
hour="$(hour_away)"
STORE
"$BIN/solvane" >"$WORK/solvane.log" 2>&1 &
SOLVANE_PID=$!
PIDS+=("$SOLVANE_PID")

shot1="${SOLVANE_SCREENSHOT_DIR:-$WORK}/wayland.png"
# Whether a new screenshot shows a 174x144 window; sets its place and size.
window_on_screen() {
    kill -0 "$SOLVANE_PID" 2>/dev/null || fail "solvane ended"
    wayland_screenshot "$shot1"
    read -r width height left top <<<"$(window_box "$shot1")"
    [ "$width" = 174 ] && [ "$height" = 144 ]
}
wait_for 30 window_on_screen || fail "no 174x144 window on weston's screen (last seen: ${width}x${height})"
echo "window at $left,$top"

want=$(pixel_at "$BIN/skins/default/header.bmp" 5 5)
# Whether a new screenshot shows the skin's header at the window's place.
header_shown() {
    wayland_screenshot "$shot1"
    got=$(pixel_at "$shot1" $((left + 5)) $((top + 5)))
    [ "$got" = "$want" ]
}
[ "$(pixel_at "$shot1" $((left + 5)) $((top + 5)))" = "$want" ] || wait_for 10 header_shown \
    || fail "header pixel is $got, the default skin has $want"

# The clock field (56,40 65x20) shows a time, lime on black, once the first tick has
# come, and another one a second later.
field="65x20+$((left + 56))+$((top + 40))"
# Whether a new screenshot $1 shows a time in the clock field.
time_shown() {
    wayland_screenshot "$1"
    region_has_colours "$1" "$field" lime black
}
# Whether a new screenshot shows another time than the first.
clock_ticked() {
    time_shown "$WORK/tick2.png" && region_differs "$WORK/tick1.png" "$WORK/tick2.png" "$field"
}
wait_for 10 time_shown "$WORK/tick1.png" || fail "the clock field shows no time"
wait_for 10 clock_ticked || fail "the clock did not tick"
cp "$WORK/tick2.png" "$shot1"

kill "$SOLVANE_PID"
wait "$SOLVANE_PID" 2>/dev/null || true
[ ! -s "$WORK/solvane.log" ] || fail "solvane printed something at start-up"

# The launch: the store set to the current minute, the launch recorder as the program.
export SOLVANE_RECORDER_OUT="$WORK/recorded"
write_store_for_now <<STORE
params="a b"
dir="$WORK"
STORE
# The protocol log shows a Wayland client whose app id names the desktop entry.
WAYLAND_DEBUG=client "$BIN/solvane" >"$WORK/protocol.log" 2>&1 &
pid=$!
PIDS+=("$pid")
wait_for 10 launch_recorded || fail "nothing was launched"
wait_for 10 bash -c "! kill -0 $pid 2>/dev/null" || fail "solvane did not end after the launch"
wait "$pid" || fail "solvane exited with status $?"
cat "$WORK/recorded"
grep -q 'xdg_toplevel@[0-9]*\.set_app_id("org.example.solvane")' "$WORK/protocol.log" \
    || fail "no Wayland toplevel with the app id org.example.solvane"
grep -qxF 'arg:"a b"' "$WORK/recorded" || fail "the parameters did not arrive as one argument"
! grep -q '^qpa:' "$WORK/recorded" || fail "the launched program was forced onto Solvane's platform"

# With an X display as well (XWayland), Solvane prefers X11, where its stored position
# works: the window opens on X at that place and not on weston.
wayland_display="$WAYLAND_DISPLAY"
start_display
export WAYLAND_DISPLAY="$wayland_display"
rm -f "$WORK/recorded"
write_store <<STORE
[Options]
hour="$(hour_away)"
[MainForm]
top="120"
left="140"
STORE
start_solvane
wait_for 10 clock_window_at 140,120 || fail "the window opened at $(clock_window_position) on X, not at the stored 140,120"
wayland_screenshot "$WORK/both.png"
read -r width height _ _ <<<"$(window_box "$WORK/both.png")"
[ "$width" != 174 ] || fail "the window opened on weston although an X display is there"
stop_solvane
echo "PASS"
