#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# The instance socket against a client that only connects: a connection that asks
# nothing is closed after a second; one that holds many connections until Solvane has no
# descriptors left does not make it spin (its processor time over 5 s stays near idle),
# and a later start is still answered. No display is needed: the offscreen platform.
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
require prlimit
# Started as python3 itself, not through a function: in the background $! is then the
# client, which the kill below and the cleanup end (a function's subshell would die and
# leave the client writing into the work directory while it is removed, and holding the
# test's output open).
HOG="$(dirname "${BASH_SOURCE[0]}")/socket_hog.py"
export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY
no_session_bus
write_store <<STORE
[Options]
hour="$(hour_away)"
STORE

limit=64
prlimit --nofile=$limit:$limit "$BIN/solvane" >>"$WORK/solvane.log" 2>&1 &
SOLVANE_PID=$!
PIDS+=("$SOLVANE_PID")
socket_ready() { compgen -G "$XDG_RUNTIME_DIR/solvane-*.socket" >/dev/null; }
wait_for 30 socket_ready || fail "no instance socket; solvane $(solvane_state)"
# The store's two names each have one (the file's is a link to the other): one is enough.
socket=$(compgen -G "$XDG_RUNTIME_DIR/solvane-*.socket" | head -n 1)

# Closed by Solvane after a second without a request (not before: the limit is a second).
idle=$(/usr/bin/python3 "$HOG" idle "$socket") || fail "an idle connection stayed open for 10 s"
awk -v s="$idle" 'BEGIN { exit !(s >= 0.9 && s < 5) }' || fail "an idle connection was closed after $idle s"

# Processor time in clock ticks, user and system, from /proc.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$SOLVANE_PID/stat"; }
open_descriptors() { find "/proc/$SOLVANE_PID/fd" -mindepth 1 -maxdepth 1 | wc -l; }
descriptors_exhausted() { [ "$(open_descriptors)" -ge $((limit - 1)) ]; }

/usr/bin/python3 "$HOG" hold "$socket" 200 "$WORK/closed" 2>"$WORK/hog.log" &
hog_pid=$!
PIDS+=("$hog_pid")
wait_for 20 test -s "$WORK/closed" || fail "the client did not start: $(cat "$WORK/hog.log")"
wait_for 20 descriptors_exhausted || fail "solvane has $(open_descriptors) of $limit descriptors open"
before=$(cpu_ticks)
closed_before=$(cat "$WORK/closed")
# A fixed wait: the check is that Solvane stays idle meanwhile.
sleep 5
after=$(cpu_ticks)
closed_after=$(cat "$WORK/closed")
solvane_ended && fail "solvane ended"
ticks=$((after - before))
hz=$(getconf CLK_TCK)
echo "processor time over 5 s with no descriptors left: $ticks ticks of 1/$hz s;" \
    "connections closed meanwhile: $((closed_after - closed_before))"
[ "$ticks" -le $((hz / 2)) ] || fail "solvane used $ticks/$hz s of processor time in 5 s"
# Idle connections went and new ones were taken: accepting went on after each pause.
[ $((closed_after - closed_before)) -ge $((limit * 2)) ] || fail "only $((closed_after - closed_before)) connections closed in 5 s"
kill "$hog_pid"
wait "$hog_pid" 2>/dev/null || true

# A later start on the store is still handed over to this one.
prlimit --nofile=$limit:$limit "$BIN/solvane" >>"$WORK/second.log" 2>&1 || fail "a second start failed: $(cat "$WORK/second.log")"
solvane_ended && fail "solvane ended"
echo "PASS"
