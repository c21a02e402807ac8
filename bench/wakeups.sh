#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# Idle wake-ups counted from outside, per thread: Solvane on Xvfb with openbox, its start
# time two hours away, beside `xclock -digital -update 1` and the minimal Qt 6 program
# setting its label to the time once a second (bench/minimalqt.cpp --tick, with
# QT_XCB_NO_MITSHM=1 as Solvane). After SETTLE seconds from the windows being shown, the
# context switches and runs of every thread (/proc/PID/task/*/status and schedstat) are
# read before and after IDLE seconds.
#   bench/wakeups.sh [IDLE] [SETTLE]     (default 60 10)
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
IDLE="${1:-60}"
SETTLE="${2:-10}"
bench_build
bench_desktop

config="$(mktemp -d "$WORK/config.XXXX")"
printf '[Options]\nhour="%s"\nmin="%s"\n' $((($(date +%-H) + 2) % 24)) "$(date +%-M)" >"$config/quorvel.ini"
XDG_CONFIG_HOME="$config" "$BUILD/bin/solvane" 2>>"$WORK/solvane.log" &
solvane_pid=$!
xclock -digital -update 1 -geometry +300+0 2>>"$WORK/xclock.log" &
xclock_pid=$!
QT_XCB_NO_MITSHM=1 "$BUILD/bin/minimalqt" --tick &
ticking_pid=$!
PIDS+=("$solvane_pid" "$xclock_pid" "$ticking_pid")
for pid in "$solvane_pid" "$xclock_pid" "$ticking_pid"; do
    wait_for 30 process_window_shown "$pid" || fail "process $pid shows no window"
done
echo "settling for $SETTLE s, then counting over $IDLE s" >&2
sleep "$SETTLE"
load_start=$(cut -d ' ' -f 1-3 /proc/loadavg)

echo
echo "Idle wake-ups over $IDLE s, $SETTLE s after the windows were shown ($(nproc) cores; load average $load_start at the start)"
/usr/bin/python3 "$ROOT/bench/footprint.py" --wakeups "$IDLE" "xclock -digital -update 1"="$xclock_pid" \
    Solvane="$solvane_pid" "minimal Qt 6, ticking"="$ticking_pid"
if [ -s "$WORK/solvane.log" ]; then
    echo "Solvane wrote:"
    sort "$WORK/solvane.log" | uniq -c
fi
