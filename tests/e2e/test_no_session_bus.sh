#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# No session bus at all (no address, no $XDG_RUNTIME_DIR/bus) on an X display: libdbus
# would start a bus daemon of its own (dbus-launch --autolaunch) when Qt's tray and
# accessibility ask for the bus, and that daemon outlives Solvane. Solvane starts none,
# still launches, and the launched program finds the environment as Solvane was given it.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require dbus-launch
start_display
unset DBUS_SESSION_BUS_ADDRESS
# lib.sh's runtime directory of the check's own holds no bus.
[ ! -e "$XDG_RUNTIME_DIR/bus" ] || fail "the runtime directory has a bus"
export SOLVANE_RECORDER_OUT="$WORK/recorded"

# The bus processes started for this check's display (they carry its DISPLAY), named and ended.
end_own_bus_processes() {
    local pid
    for pid in $(pgrep -x 'dbus-launch|dbus-daemon'); do
        if tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "DISPLAY=$DISPLAY"; then
            echo "$pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
            kill "$pid" 2>/dev/null || true
        fi
    done
}

write_store_for_now </dev/null
"$BIN/solvane" >"$WORK/solvane.log" 2>&1 &
SOLVANE_PID=$!
PIDS+=("$SOLVANE_PID")
wait_for 15 test -s "$WORK/recorded" || fail "nothing was launched"
wait_for 10 solvane_ended || fail "solvane did not end after the launch"
wait "$SOLVANE_PID" || fail "solvane exited with status $?"
cat "$WORK/recorded" "$WORK/solvane.log"
# What is checked is that nothing was started: a daemon forks away from its starter.
sleep 1
started=$(end_own_bus_processes)
[ -z "$started" ] || fail "a session bus was started for Solvane and outlived it: $started"
! grep -q '^bus:' "$WORK/recorded" || fail "the launched program was handed Solvane's own bus address"
echo "PASS"
