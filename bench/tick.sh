#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: The Solvane developers

# Tick phase, measured from outside: the X server's damage events of the Solvane window
# (only its Time field changes once running) and of `xclock -digital -update 1`, both
# on one Xvfb at the same time. Prints the milliseconds from the wall-clock second to
# each repaint, and the skipped and repeated seconds.
#   bench/tick.sh [SECONDS]     (default 300)
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
DURATION="${1:-300}"
bench_build
bench_display

XDG_CONFIG_HOME="$(idle_config)" "$BUILD/bin/solvane" 2>>"$WORK/solvane.log" &
PIDS+=($!)
xclock -digital -update 1 -geometry +300+0 2>>"$WORK/xclock.log" &
PIDS+=($!)
solvane_window=$(window_named 30 '^Solvane$')
xclock_window=$(xdotool search --sync --onlyvisible --class XClock | head -n 1)
# Past start-up, so only the ticks' repaints count.
sleep 2
echo "watching for $DURATION s" >&2
"$BUILD/bin/xwatch" damage "$DURATION" "$solvane_window" "$xclock_window" >"$WORK/damage"

echo
echo "Tick phase: ms from the wall-clock second to the repaint, over $DURATION s ($(nproc) cores)"
/usr/bin/python3 "$ROOT/bench/tickphase.py" "$WORK/damage" xclock="$xclock_window" Solvane="$solvane_window" "$WORK"
stats ms "xclock -digital -update 1"="$WORK/xclock.ms" "Solvane"="$WORK/Solvane.ms"
