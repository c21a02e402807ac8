#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# --help and --version print and exit at once, with no display at all; other arguments
# are ignored. Under X11 without XDG_RUNTIME_DIR, start-up prints nothing.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require xdotool

for option in --help -h --version -v; do
    timeout 5 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$BIN/solvane" "$option" \
        >"$WORK/out" 2>"$WORK/err" || fail "solvane $option exited with status $?"
    [ ! -s "$WORK/err" ] || fail "solvane $option wrote to standard error: $(cat "$WORK/err")"
    case "$option" in
    --help | -h) grep -q '^Usage: solvane' "$WORK/out" || fail "no usage line from $option: $(cat "$WORK/out")" ;;
    *) [ "$(cat "$WORK/out")" = "solvane 1.0.0.0" ] || fail "$option printed: $(cat "$WORK/out")" ;;
    esac
done

start_display
write_store <<STORE
[Options]
hour="$(hour_away)"
STORE
# Unknown arguments start the program as without them.
"$BIN/solvane" --bogus notes.txt >"$WORK/solvane.log" 2>&1 &
SOLVANE_PID=$!
PIDS+=("$SOLVANE_PID")
wait_for_solvane_window
stop_solvane

# Start-up prints nothing: the log is read once the clock has ticked on the screen, so
# start-up and the first ticks are over.
require convert import
: >"$WORK/solvane.log"
start_solvane env -u XDG_RUNTIME_DIR
wait_for 10 clock_field_drawn "$TIME_FIELD" "$WORK/first.png" || fail "the clock window shows no time"
wait_for_window_change "$SOLVANE_WINDOW" "$TIME_FIELD" 10 || fail "the clock did not tick"
stop_solvane
[ ! -s "$WORK/solvane.log" ] || fail "start-up printed something"
echo "PASS"
