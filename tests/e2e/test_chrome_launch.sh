#!/usr/bin/env bash
# The launch while the clock window is hidden to an XEmbed tray: the program is opened,
# the icon is gone, the application has ended and the stored position is unchanged.
# The start time is the next minute, so this check waits up to a minute.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require xdotool
start_display
no_session_bus
start_trayer

export SOLVANE_RECORDER_OUT="$WORK/recorded"
# Far enough from the minute's end to hide the window before the launch.
while [ "$(date +%-S)" -ge 50 ]; do sleep 0.5; done
next=$(date -d '+1 minute' '+%-H %-M')
write_store <<STORE
[Options]
hour="${next% *}"
min="${next#* }"
file="$BIN/launchrecorder"
[MainForm]
top="150"
left="250"
STORE
before=$(sha256sum "$XDG_CONFIG_HOME/quorvel.ini")

start_solvane
click_clock_window 147 9
wait_for 10 clock_window_hidden || fail "the hide picture left the window shown"
wait_for 10 xembed_icon_shown || fail "no icon in the tray"
[ ! -e "$WORK/recorded" ] || fail "launched before the start minute"

wait_for 75 test -s "$WORK/recorded" || fail "nothing was launched"
wait_for 10 solvane_ended || fail "solvane did not end after the launch"
wait "$SOLVANE_PID" || fail "solvane exited with status $?"
[ -z "$(other_solvane_windows)" ] || fail "a window of solvane is left: $(other_solvane_windows)"
[ "$(sha256sum "$XDG_CONFIG_HOME/quorvel.ini")" = "$before" ] || fail "the launch changed the store"
echo "PASS"
