#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# The About window from the clock window's background: a double click there shows one
# About window at its size, a double click on the header or a clock field does not; its
# mail link turns red under the pointer and opens a mail to the team, by a click or, from
# the keyboard, by Tab and Enter (Space on the Options dialog's About page); OK and Enter
# close it, and the clock runs on.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require xdotool convert import
start_display
shots="${SOLVANE_SCREENSHOT_DIR:-$WORK}"

# The desktop's opener is replaced by a recorder, so the mail link opens nothing real.
mkdir -p "$WORK/bin"
cat >"$WORK/bin/xdg-open" <<'OPENER'
#!/bin/sh
printf '%s\n' "$@" >>"$OPENED"
OPENER
chmod +x "$WORK/bin/xdg-open"
export OPENED="$WORK/opened" PATH="$WORK/bin:$PATH"

hour=$(hour_away)
left=40
top=60
write_store <<STORE
[Options]
hour="$hour"
[MainForm]
top="$top"
left="$left"
STORE
start_solvane
# The window manager places the window after it is shown; a click aimed before misses.
wait_for 10 clock_window_at "$left,$top" || fail "the clock window is at $(clock_window_position), not at $left,$top"

about_windows() { visible_windows_named '^About'; }
about_shown() { window_named_shown '^About'; }
about_closed() { ! about_shown; }
double_click() {
    xdotool mousemove --sync --window "$SOLVANE_WINDOW" "$1" "$2" click --repeat 2 --delay 60 1
}
# The colours, as hex, of a region of a window: $1 window, then width, height, x, y.
colours_in() {
    import -window "$1" -crop "${2}x${3}+${4}+${5}" png:- 2>/dev/null |
        convert png:- -format %c histogram:info:- | grep -o '#[0-9A-F]\{6\}' | sort -u
}
# Whether the region of a window ($1 window, then width, height, x, y) shows the colour
# $6 and, when given, not the colour $7. The link repaints a moment after the pointer
# has come or gone, so the checks wait for it.
region_shows() {
    local colours
    colours=$(colours_in "$1" "$2" "$3" "$4" "$5")
    grep -qx "$6" <<<"$colours" && { [ -z "${7:-}" ] || ! grep -qx "$7" <<<"$colours"; }
}
allowed_actions_include() { xprop -id "$1" _NET_WM_ALLOWED_ACTIONS | grep -q "$2"; }

# The time field: no About window. Solvane shows a window in the handler of the click
# that asks for it, and the window manager maps windows in the order asked: once the
# Options dialog that a click on the start time opens afterwards is shown, an About
# window from the double click before would be shown too.
double_click 88 50
xdotool mousemove --window "$SOLVANE_WINDOW" 88 90 click 1
dialog=$(wait_for_dialog Options)
[ -z "$(about_windows)" ] || fail "a double click on the time field showed: $(window_names)"
xdotool windowactivate --sync "$dialog" key alt+F4
wait_for_dialog_closed Options

# The background: one About window, also after a second double click.
double_click 20 70
wait_for 10 about_shown || fail "no About window after a double click on the background; windows: $(window_names)"
# A little beside the first: xdotool's --sync waits for a motion, which a move to where
# the pointer already is never makes, and gives up only after 15 s.
double_click 24 72
# Whether nothing happens: a second About window would show within this time.
sleep 1
about=$(about_windows)
[ "$(wc -l <<<"$about")" -eq 1 ] || fail "$(wc -l <<<"$about") About windows: $(window_names)"
title=$(xdotool getwindowname "$about")
echo "About window: $about, titled '$title'"
[ "$title" = "About" ] || fail "the About window is titled '$title'"
wait_for 5 window_sized "$about" 298x213 \
    || fail "the About window is $(xdotool getwindowgeometry "$about" | sed -n 's/.*Geometry: //p'), not 298x213"
# A fixed dialog frame: the window manager offers neither resizing nor maximising.
wait_for 5 allowed_actions_include "$about" _NET_WM_ACTION_CLOSE \
    || fail "the About window cannot be closed by the window manager: $(xprop -id "$about" _NET_WM_ALLOWED_ACTIONS)"
actions=$(xprop -id "$about" _NET_WM_ALLOWED_ACTIONS)
echo "$actions"
! grep -q '_NET_WM_ACTION_RESIZE\|_NET_WM_ACTION_MAXIMIZE' <<<"$actions" || fail "the About window can be resized"

# The mail link (panel at 8,8; link at 8,136 in the panel): red under the pointer,
# blue again after it has left; a click opens a mail to the team with an empty subject.
wait_for 5 region_shows "$about" 60 13 16 144 '#0000FF' \
    || fail "the mail link is not blue: $(colours_in "$about" 60 13 16 144)"
screenshot "$shots/about-window.png"
import -window "$about" "$shots/about.png" 2>/dev/null || true
echo "screenshots: $shots/about-window.png $shots/about.png"
xdotool mousemove --sync --window "$about" 22 150
wait_for 5 region_shows "$about" 60 13 16 144 '#FF0000' || fail "the mail link is not red under the pointer"
import -window "$about" "$shots/about-link-hovered.png" 2>/dev/null || true
xdotool mousemove --sync --window "$about" 150 60
wait_for 5 region_shows "$about" 60 13 16 144 '#0000FF' '#FF0000' || fail "the mail link did not turn blue again"
xdotool mousemove --sync --window "$about" 22 150 click 1
wait_for 10 test -s "$OPENED" || fail "the mail link opened nothing"
opened=$(cat "$OPENED")
echo "the mail link opened: $opened"
[[ "$opened" =~ ^mailto:[^?]+@example\.org\?Subject=$ ]] || fail "the mail link opened '$opened'"

# OK closes it; the application lives on.
xdotool mousemove --sync --window "$about" 148 192 click 1
wait_for 10 about_closed || fail "OK did not close the About window"
kill -0 "$SOLVANE_PID" || fail "closing the About window ended solvane"

# Shown again; Enter closes it.
double_click 20 70
wait_for 10 about_shown || fail "the About window was not shown again"
# Qt gives a window a new X window each time it is shown after a close: count, not ids.
again=$(about_windows)
[ "$(wc -l <<<"$again")" -eq 1 ] || fail "$(wc -l <<<"$again") About windows: $(window_names)"
xdotool windowactivate --sync "$again" 2>/dev/null || true
# From the keyboard: the focus is on OK, Tab goes to the link, Enter follows it (Enter on
# OK would close the window instead); Shift+Tab goes back to OK, and Enter closes it.
: >"$OPENED"
xdotool key --clearmodifiers Tab Return
wait_for 10 test -s "$OPENED" || fail "Tab and Enter opened nothing; windows: $(window_names)"
[ "$(cat "$OPENED")" = "$opened" ] || fail "Tab and Enter opened '$(cat "$OPENED")'"
about_shown || fail "Tab and Enter closed the About window"
xdotool key --clearmodifiers shift+Tab Return
wait_for 10 about_closed || fail "Enter did not close the About window"

# The Options dialog's About page has a link of its own (page at 201,15 in the dialog,
# the panel at 8,16 on it): red under the pointer while the About window's stays as it is.
: >"$OPENED"
xdotool mousemove --sync --window "$SOLVANE_WINDOW" 88 90 click 1
dialog=$(wait_for_dialog Options)
xdotool mousemove --sync --window "$dialog" 50 49 click --repeat 2 --delay 60 1
wait_for 5 region_shows "$dialog" 70 16 214 164 '#0000FF' || fail "no blue mail link on the Options dialog's About page"
xdotool mousemove --sync --window "$dialog" 224 173
wait_for 5 region_shows "$dialog" 70 16 214 164 '#FF0000' \
    || fail "the About page's mail link is not red under the pointer"
import -window "$dialog" "$shots/options-about-link-hovered.png" 2>/dev/null || true
xdotool click 1
wait_for 10 test -s "$OPENED" || fail "the About page's mail link opened nothing"
[ "$(cat "$OPENED")" = "$opened" ] || fail "the About page's mail link opened '$(cat "$OPENED")'"
# From the page tree: Tab to OK, Tab to the link, Space follows it.
: >"$OPENED"
xdotool mousemove --sync --window "$dialog" 50 49 click 1
xdotool key --clearmodifiers Tab Tab space
wait_for 10 test -s "$OPENED" || fail "Tab, Tab and Space on the About page opened nothing"
[ "$(cat "$OPENED")" = "$opened" ] || fail "the About page's link opened '$(cat "$OPENED")' by the keyboard"
xdotool windowactivate --sync "$dialog" key alt+F4
wait_for_dialog_closed Options

# The clock runs on: the time field changes within a few seconds.
wait_for_window_change "$SOLVANE_WINDOW" "$TIME_FIELD" 10 \
    || fail "the time field did not change after the About window closed"
kill -0 "$SOLVANE_PID" || fail "solvane ended"
xdotool search --onlyvisible --name '^Solvane$' >/dev/null || fail "the clock window is gone"
screenshot "$shots/about-closed.png"

# The header: no About window. A press there hands the pointer to the window manager's
# move; when solvane's request reaches openbox only after the release, openbox waits
# for another release, and clicks after it would end that move instead of doing their
# own work: so this comes last.
double_click 100 8
# Whether nothing happens: an About window would show within this time.
sleep 1.5
[ -z "$(about_windows)" ] || fail "a double click on the header showed: $(window_names)"
echo "PASS"
