#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# A launch that opens nothing is told on the desktop: dunst shows one notification with
# the program line and the reason, which outlives Solvane; standard error has the same
# line as before. Without a notification service Solvane still ends at once.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
. "$(dirname "${BASH_SOURCE[0]}")/notifications.sh"
start_display
start_dunst

# Runs solvane with the missing program at the current minute until it ends.
run_missing_program() {
    write_store_for_now <<'STORE'
params="a b"
STORE
    sed -i "s|^file=.*|file=\"$WORK/no such <b>program\"|" "$XDG_CONFIG_HOME/quorvel.ini"
    : >"$WORK/solvane.log"
    "$BIN/solvane" >>"$WORK/solvane.log" 2>&1 &
    SOLVANE_PID=$!
    PIDS+=("$SOLVANE_PID")
    wait_for 20 solvane_ended || fail "solvane did not end after the failed launch"
    wait "$SOLVANE_PID" || fail "solvane exited with status $?"
}

reason="cannot open \"$WORK/no such <b>program\": no such file"
run_missing_program
grep -qxF "Solvane: $reason" "$WORK/solvane.log" || fail "standard error did not name the program and the reason"
# Solvane has ended; its notification stays on the desktop.
wait_for 10 notifications_displayed 1 || fail "dunst shows $(displayed_notifications) notifications"
sleep 1
notifications_displayed 1 || fail "the notification did not stay"
dunstctl close-all
wait_for 10 notifications_in_history 1 || fail "history: $(notification_history)"
expected="$(printf 'Solvane could not start the program\t%s' "$WORK/no such <b>program \"a b\"\\n$reason")"
[ "$(notification_history)" = "$expected" ] || fail "the notification was: $(notification_history)"
echo "shown: $(notification_history)"

# A bus without a notification service: standard error only, and no wait.
kill "$DUNST_PID"
wait_for 10 bash -c "! dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetNameOwner string:org.freedesktop.Notifications >/dev/null 2>&1" \
    || fail "dunst did not end"
run_missing_program
grep -qF "$reason" "$WORK/solvane.log" || fail "standard error did not name the reason without a service"
# No session bus at all.
no_session_bus
run_missing_program
grep -qF "$reason" "$WORK/solvane.log" || fail "standard error did not name the reason without a bus"
echo "PASS"
