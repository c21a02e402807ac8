#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# A start minute that the clock jumps over (libfaketime moves Solvane's clock alone, from
# before the minute to after it) is offered through dunst, never launched on its own:
# "Missed hh:mm" with the program line and the actions "Open now" and "Dismiss". "Open
# now", chosen in dunst's menu, launches and ends Solvane; "Dismiss" launches nothing and
# the clock runs on to the next start minute.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
. "$(dirname "${BASH_SOURCE[0]}")/notifications.sh"
require xdotool import
start_display
start_dunst

export SOLVANE_RECORDER_OUT="$WORK/recorded"
hour=$(hour_away)
start=$(printf '%02d:30' "$hour")
write_store <<STORE
[Options]
hour="$hour"
min="30"
file="$BIN/launchrecorder"
params="a b"
dir="$WORK"
STORE

# Starts solvane a minute before the start time, waits for a tick, then moves its clock
# over the start minute and waits for the offer.
jump_over_the_start_minute() {
    rm -f "$WORK/recorded"
    dunstctl close-all
    : >"$WORK/menu.log"
    fake_clock_at "$(printf '%02d:29:00' "$hour")"
    start_solvane_fake_clock
    wait_for 20 time_field_drawn || fail "the clock did not tick"
    ! grep -q "Missed" "$WORK/bus.log" || fail "an offer before the jump"
    fake_clock_forward 120
    wait_for 15 notifications_displayed 1 || fail "no offer after the jump; dunst shows $(displayed_notifications)"
    # Solvane's own clock must still have been before the start minute at the jump.
    [ ! -e "$WORK/recorded" ] || fail "launched before the jump (the setup took over a minute?)"
}

jump_over_the_start_minute
offer=$(grep -A 12 'member=Notify' "$WORK/bus.log" | tr -s ' \n' ' ')
for part in "string \"Missed $start\"" "string \"$BIN/launchrecorder a b\"" \
    'array [ string "open" string "Open now" string "dismiss" string "Dismiss" ]'; do
    grep -qF "$part" <<<"$offer" || fail "the offer lacks $part: $offer"
done
sleep 1
[ ! -e "$WORK/recorded" ] || fail "the missed minute was launched on its own"
solvane_ended && fail "solvane ended on the offer"

choose_action "Open now"
wait_for 15 test -s "$WORK/recorded" || fail "Open now launched nothing; dunst's menu offered: $(cat "$WORK/menu.log")"
grep -qF "#Open now (Missed $start)" "$WORK/menu.log" || fail "dunst's menu offered: $(cat "$WORK/menu.log")"
grep -qF "#Dismiss (Missed $start)" "$WORK/menu.log" || fail "dunst's menu offered: $(cat "$WORK/menu.log")"
wait_for 10 solvane_ended || fail "solvane did not end after Open now"
wait "$SOLVANE_PID" || fail "solvane exited with status $?"
[ "$(grep -c '^cwd:' "$WORK/recorded")" -eq 1 ] || fail "launched more than once"
grep -qxF 'arg:"a b"' "$WORK/recorded" || fail "the parameters did not arrive as one argument"
grep -qxF "cwd:$WORK" "$WORK/recorded" || fail "wrong working directory"
echo "Open now launched: $(tr '\n' ' ' <"$WORK/recorded")"
wait_for 10 bash -c "! xdotool search --onlyvisible --name '^Solvane$' >/dev/null 2>&1" \
    || fail "solvane's window stayed after it ended"

: >"$WORK/bus.log"
jump_over_the_start_minute
choose_action "Dismiss"
# The offer is taken off the desktop; nothing is launched, and the clock runs on.
wait_for 10 notifications_displayed 0 || fail "the dismissed offer stayed"
time_field_drawn || fail "no time in the clock window"
wait_for 10 time_field_changed || fail "the clock stopped after Dismiss"
sleep 1
[ ! -e "$WORK/recorded" ] || fail "Dismiss launched the program"
solvane_ended && fail "solvane ended on Dismiss"
# It waits for the next start minute, which launches as ever.
fake_clock_at "$(printf '%02d:29:58' "$hour")"
wait_for 15 test -s "$WORK/recorded" || fail "the next start minute launched nothing"
wait_for 10 solvane_ended || fail "solvane did not end at the next start minute"
[ "$(grep -c '^cwd:' "$WORK/recorded")" -eq 1 ] || fail "launched more than once"
echo "PASS"
