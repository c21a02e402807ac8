#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# The real binary in the user's language: with LANG=de_DE.UTF-8 the Options dialog and
# the About window carry their German titles, with LANG=C their English ones. A
# screenshot of the German dialog.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require xdotool import
start_display

shots="${SOLVANE_SCREENSHOT_DIR:-$WORK}"
write_store <<STORE
[Options]
hour="$(hour_away)"
min="5"
[MainForm]
top="100"
left="100"
[OptionsForm]
top="150"
left="320"
STORE

window_titled() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
# Clicks the start-time field until a window titled $1 shows: a click while the dialog is
# shown only brings it to the front, so a click the window was not ready for is repeated.
options_shown_by_click() {
    click_clock_window 88 90
    wait_for 2 window_titled "$1"
}
# The same with a double click on the background and the About window, which a second
# double click does not show twice.
about_shown_by_double_click() {
    xdotool mousemove --window "$SOLVANE_WINDOW" 20 70 click --repeat 2 --delay 60 1
    wait_for 2 window_titled "$1"
}

# $1 the language environment, $2 and $3 the titles the Options dialog and the About window carry.
check_language() {
    unset LANGUAGE LC_ALL LC_MESSAGES
    export LANG="$1"
    start_solvane
    # The window manager places the window after it is shown; a click aimed before misses.
    wait_for 10 clock_window_at 100,100 || fail "LANG=$1: the clock window is at $(clock_window_position)"
    wait_for 15 options_shown_by_click "$2" || fail "LANG=$1: no window titled '$2'; windows: $(window_names)"
    import -window root "$shots/language-${1%%.*}.png" 2>/dev/null || true
    wait_for 15 about_shown_by_double_click "$3" \
        || fail "LANG=$1: no window titled '$3'; windows: $(window_names)"
    stop_solvane
    echo "LANG=$1: '$2' and '$3'"
}

check_language de_DE.UTF-8 Optionen Info
check_language C Options About
