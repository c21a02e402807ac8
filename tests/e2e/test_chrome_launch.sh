#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# The launch while the clock window is hidden to an XEmbed tray: the program is opened,
# the icon is gone, the application has ended and the stored position is unchanged.
# The start time is set to the current minute in the Options dialog, which stays
# usable while the clock window is hidden, so nothing waits for a minute to pass.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require xdotool
start_display
no_session_bus
start_trayer

export SOLVANE_RECORDER_OUT="$WORK/recorded"
# Stay clear of a minute's end, so the start minute is still the current one at the tick.
minute_left 15
hour=$(date +%-H)
min=$(date +%-M)
write_store <<STORE
[Options]
hour="$(( (hour + 2) % 24 ))"
min="$min"
file="$BIN/launchrecorder"
[MainForm]
top="150"
left="250"
[OptionsForm]
top="380"
left="460"
STORE

start_solvane
# The window manager places the window after it is shown; a click aimed before misses.
wait_for 10 clock_window_at 250,150 || fail "the clock window is at $(clock_window_position), not at 250,150"
# The start-time field opens the dialog; then the hide picture hides the clock window.
xdotool mousemove --window "$SOLVANE_WINDOW" 88 90 click 1
dialog=$(wait_for_dialog Options)
click_clock_window 147 9
wait_for 10 clock_window_hidden || fail "the hide picture left the window shown"
wait_for 10 xembed_icon_shown || fail "no icon in the tray"
! launch_recorded || fail "launched before the start time was set"

# The current hour in the dialog's hour edit, then its close: the next tick launches.
xdotool windowactivate --sync "$dialog"
xdotool mousemove --window "$dialog" 240 52 click 1 key ctrl+a type "$hour"
xdotool windowactivate --sync "$dialog"
xdotool key alt+F4
# The close writes the store before the dialog hides; the launch must leave it as then.
wait_for_dialog_closed Options
before=$(store_digest)

wait_for 15 launch_recorded || fail "nothing was launched"
wait_for 10 solvane_ended || fail "solvane did not end after the launch"
wait "$SOLVANE_PID" || fail "solvane exited with status $?"
wait_for 5 no_other_solvane_windows || fail "a window of solvane is left: $(other_solvane_windows)"
[ "$(store_digest)" = "$before" ] || fail "the launch changed the store"
store_has 'left="250"' || fail "the stored position changed"
# The launched program writes once more as it ends; the work directory goes after that.
wait_for 10 launched_program_ended || fail "the launched program did not end"
echo "PASS"
